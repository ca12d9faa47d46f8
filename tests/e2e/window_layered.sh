#!/usr/bin/env bash
# The shaped window seen on the screen, over an opaque green window behind
# it: layered with a compositor (translucency blends), and through a region
# when translucency is not allowed (the shape is the opaque pixels, whatever
# their colour). Text and one-pixel lines belong to the shape; a frame with
# nothing on it shows nothing; "moveplayerto" takes the shape along.
source "$VORLANE_SOURCE_DIR/tests/e2e/shaped_common.bash" || exit 1
shaped_env compositor

GREEN=0,255,0
# The window behind: rectangular mode paints the stage opaquely.
movie "$WORK/backdrop.swf" --size 400 300 --background 00FF00
program "$WORK/backdrop.exe" "$WORK/backdrop.swf" "rectangular_mode = true" "no_frame = 1" \
  "horizontal_placement = 1" "vertical_placement = 1" "caption = backdrop"
backdrop() {
  start "$WORK/backdrop.exe"
  window_of backdrop >/dev/null
}
backdrop

# At (50, 50): a red disc, a half-transparent blue square, a white line, red text.
shapes=(--circle 100 100 60 FF0000 --rect 10 10 40 40 0000FF80 --line 10 190.5 190.5 190.5 FFFFFF
        --text 100 20 "Hi")
placed=("caption = shaped" "no_frame = 1" "topmost_at_start = true" "horizontal_placement = 0" "vertical_placement = 0"
        "horizontal_position = 50" "vertical_position = 50" "start_playing = true")

# not_green NAME X Y W H: whether the area holds a pixel the green window does not have.
not_green() {
  convert "$WORK/$1.png" -crop "${4}x${5}+$2+$3" +repage -fuzz 8% -fill black -opaque '#00FF00' \
    -format '%[fx:maxima]' info: | awk '{ exit !($1 > 0.5) }'
}

echo "--- layered"
movie "$WORK/shapes.swf" "${shapes[@]}" --background 000000
program "$WORK/layered.exe" "$WORK/shapes.swf" "translucent_allowed = true" "key_colour = none" "${placed[@]}"
start "$WORK/layered.exe"
line=$(window_of shaped)
grep -q "rect=50,50,250,250" <<<"$line" || fail "layered window not at 50,50: $line"
[ "$(( $(field exstyle "$line") & 0x80000 ))" -ne 0 ] || fail "layered window without WS_EX_LAYERED: $line"
settle layered 150 150 255,0,0
expect layered 150 150 255,0,0 12 "layered: the disc"
expect layered 55 55 $GREEN 12 "layered: transparent stage shows what is behind"
expect layered 75 75 0,127,128 24 "layered: half-transparent blue blends with the green behind"
not_green layered 60 238 180 5 || fail "layered: the one-pixel line is not on the screen"
echo "ok layered: one-pixel line shown"
not_green layered 150 70 60 25 || fail "layered: the text is not on the screen"
echo "ok layered: text shown"
close_all
backdrop

echo "--- region"
# The stage's own colour is the disc's: only alpha decides the shape.
movie "$WORK/shapes-red.swf" "${shapes[@]}" --background FF0000
program "$WORK/region.exe" "$WORK/shapes-red.swf" "translucent_allowed = false" "key_colour = none" "${placed[@]}"
start "$WORK/region.exe"
window_of shaped >/dev/null
settle region 150 150 255,0,0
expect region 150 150 255,0,0 12 "region: the disc"
expect region 55 55 $GREEN 12 "region: the red stage is a hole"
# Half-transparent pixels are in the shape, blended with the form's colour (the stage's red).
expect region 75 75 127,0,128 24 "region: half-transparent pixels belong to the shape"
not_green region 60 238 180 5 || fail "region: the one-pixel line is not in the shape"
echo "ok region: one-pixel line in the shape"
not_green region 150 70 60 25 || fail "region: the text is not in the shape"
echo "ok region: text in the shape"
close_all
backdrop

echo "--- nothing drawn"
movie "$WORK/empty.swf"
for path in layered region; do
  allowed=true; [ $path = region ] && allowed=false
  program "$WORK/empty-$path.exe" "$WORK/empty.swf" "translucent_allowed = $allowed" "${placed[@]}"
  start "$WORK/empty-$path.exe"
  # The region path's window is visible with an empty region: wait for its line.
  wintool windows "V_AXEngine main" >/dev/null
  for _ in $(seq 50); do wintool windows "V_AXEngine main" | grep -q 'title="shaped"' && break; sleep 0.2; done
  sleep 1
  shot "empty-$path"
  for point in "60 60" "150 150" "240 240"; do
    expect "empty-$path" $point $GREEN 12 "$path: a frame with nothing on it shows nothing"
  done
  close_all
  backdrop
done
close_all
backdrop

echo "--- moveplayerto while shaped"
movie "$WORK/mover.swf" --circle 100 100 60 FF0000 --frames 12 --command 12 moveplayerto 300,200
program "$WORK/mover.exe" "$WORK/mover.swf" "translucent_allowed = false" "${placed[@]}"
start "$WORK/mover.exe"
moved=
for _ in $(seq 50); do
  if wintool windows "V_AXEngine main" | grep 'title="shaped"' | grep -q "rect=300,200,500,400"; then
    moved=1
    break
  fi
  sleep 0.2
done
[ -n "$moved" ] || fail "the window did not move to 300,200: $(wintool windows "V_AXEngine main")"
settle moved 400 300 255,0,0
expect moved 400 300 255,0,0 12 "moveplayerto: the disc at the new place"
expect moved 150 150 $GREEN 12 "moveplayerto: nothing left at the old place"
close_all
echo "all shaped-window screen checks passed"
