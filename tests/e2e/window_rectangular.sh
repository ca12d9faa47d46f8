#!/usr/bin/env bash
# A packed program in rectangular mode shows its movie in the client area:
# the player fills it, or, keeping the movie's aspect ratio, sits centred
# with black bars where the client is larger. The engine's query message
# answers "VRLE" and the client corners.
source "$(dirname "$0")/moviewin_common.bash"

# A 200 x 150 movie: blue stage, a green block over its centre and a red mark
# in the middle of that. The player shows it scaled to its own size.
movie "$work/m.swf" --size 200 150 --background 2040C0 \
  --rect 50 40 100 70 20C040 --rect 95 70 10 10 E02020
place=("movie = m.swf" "rectangular_mode = true" "no_frame = 1" "custom_window_size = true"
  "horizontal_placement = 0" "vertical_placement = 0" "horizontal_position = 100" "vertical_position = 100"
  "start_playing = true")

# show NAME WIDTH HEIGHT [LINE...]: packs, starts and screenshots; sets cx, cy.
show() {
  local name=$1 width=$2 height=$3
  shift 3
  pack "$name" "${place[@]}" "caption = $name" "window_width = $width" "window_height = $height" "$@"
  start "$work/$name.exe"
  client_origin
  [ "$cw $ch" = "$width $height" ] || fail "$name: client area $cw x $ch"
  sleep 0.5
  shot "$work/$name.png"
}

# expect NAME X Y RRGGBB: a client pixel of the last screenshot.
expect() { expect_pixel "$work/$1.png" $((cx + $2)) $((cy + $3)) "$4" "$1 at $2,$3"; }

# The player fills the client area: the stage in every corner, no black.
show fill 300 250
for point in "2 2" "297 2" "2 247" "297 247"; do
  read -r x y <<< "$point"
  expect fill "$x" "$y" 2040C0
done
expect fill 150 125 E02020
expect fill 100 90 20C040

# The query message: "VRLE", then the client corners, -1 otherwise.
[ "$(probe query 0 0)" = 1162629718 ] || fail "signature $(probe query 0 0)"
[ "$(probe query 1 0)" = "$cx" ] || fail "left $(probe query 1 0)"
[ "$(probe query 1 2)" = "$cy" ] || fail "top"
[ "$(probe query 1 1)" = $((cx + cw)) ] || fail "right"
[ "$(probe query 1 3)" = $((cy + ch)) ] || fail "bottom"
[ "$(probe query 1 4)" = -1 ] || fail "lParam 4"
[ "$(probe query 2 0)" = -1 ] || fail "wParam 2"
finish

# Keeping the aspect ratio in a taller client: the player is 300 x 225, 12
# rows of black above and 13 below.
show bars 300 250 "keep_aspect_ratio = 1"
for point in "150 2" "2 10" "297 11" "150 247" "2 238" "297 249"; do
  read -r x y <<< "$point"
  expect bars "$x" "$y" 000000
done
expect bars 2 13 2040C0
expect bars 297 236 2040C0
expect bars 150 125 E02020
finish

# And in a wider one: the player is 266 x 200 between black pillars 67 wide.
show pillars 400 200 "keep_aspect_ratio = 1"
for point in "2 100" "65 2" "65 197" "334 100" "397 2" "397 197"; do
  read -r x y <<< "$point"
  expect pillars "$x" "$y" 000000
done
expect pillars 68 2 2040C0
expect pillars 332 197 2040C0
expect pillars 200 100 E02020
finish
echo "moviewin rectangular: ok"
