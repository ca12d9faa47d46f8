#!/usr/bin/env bash
# Full-screen of a packed program seen from outside: WM_USER+120 makes the
# framed window cover the monitor without caption or frame and the movie is
# drawn over it (region path); leaving gives back exactly the bounds and
# style it had. Layered, the window is the part of the monitor the movie
# draws on.
# With the settings' forced full-screen the window starts full-screen, and
# neither WM_USER+120 with 0 nor "togglefullscreen" makes it leave.
source "$VORLANE_SOURCE_DIR/tests/e2e/shaped_common.bash" || exit 1
shaped_env

WM_FULLSCREEN=0x478
MONITOR="rect=0,0,1024,768"
CAPTION_AND_FRAME=$((0x00C00000 | 0x00040000))

echo "--- enter and leave"
movie "$WORK/disc.swf" --circle 100 100 60 FF0000
program "$WORK/framed.exe" "$WORK/disc.swf" "caption = framed" "translucent_allowed = false" \
  "horizontal_placement = 0" "vertical_placement = 0" "horizontal_position = 100" "vertical_position = 80" \
  "start_playing = true"
start "$WORK/framed.exe"
before=$(window_of framed)
before_rect=$(field rect "$before")
before_style=$(field style "$before")
[ "$(( before_style & CAPTION_AND_FRAME ))" -ne 0 ] || fail "the framed window has no caption: $before"
[ "$before_rect" != "${MONITOR#rect=}" ] || fail "the window already covers the monitor"

wintool post "V_AXEngine main" $WM_FULLSCREEN 1 || fail "post WM_USER+120"
full=
for _ in $(seq 50); do
  full=$(window_of framed)
  grep -q "$MONITOR " <<<"$full" && break
  sleep 0.2
done
grep -q "$MONITOR " <<<"$full" || fail "full-screen does not cover the monitor: $full"
[ "$(( $(field style "$full") & CAPTION_AND_FRAME ))" -eq 0 ] || fail "full-screen keeps caption or frame: $full"
echo "ok full-screen covers the monitor: $full"
# Show-all: the 200 x 200 stage scaled to 768 pixels high, centred.
settle full 512 384 255,0,0
expect full 512 384 255,0,0 12 "full-screen: the movie is drawn over the monitor"

wintool post "V_AXEngine main" $WM_FULLSCREEN 0 || fail "post WM_USER+120 0"
after=
for _ in $(seq 50); do
  after=$(window_of framed)
  [ "$(field rect "$after")" = "$before_rect" ] && break
  sleep 0.2
done
[ "$(field rect "$after")" = "$before_rect" ] || fail "bounds after leaving: $(field rect "$after"), before: $before_rect"
[ "$(field style "$after")" = "$before_style" ] || fail "style after leaving: $(field style "$after"), before: $before_style"
echo "ok leaving restores bounds $before_rect and style $before_style"
close_all

echo "--- bounds from the movie"
# The movie registers "_root.getbounds" with object "_root": full-screen
# shows (50, 50)-(150, 150) of the 200 x 200 stage, scaled to the monitor
# (x by 1024 / 200, y by 768 / 200, in single precision: the left and top
# edges fall just short of 256 and 192 and are cut).
movie "$WORK/bounded.swf" --circle 100 100 60 FF0000 --command 1 rur.event.spritebound "_root.getbounds,_root" \
  --bounds-label getbounds 50 150 50 150
program "$WORK/bounded.exe" "$WORK/bounded.swf" "caption = bounded" "translucent_allowed = false" \
  "start_playing = true"
start "$WORK/bounded.exe"
window_of bounded >/dev/null
wintool post "V_AXEngine main" $WM_FULLSCREEN 1 || fail "post WM_USER+120"
for _ in $(seq 50); do
  line=$(window_of bounded)
  grep -q "rect=255,191,768,576 " <<<"$line" && break
  sleep 0.2
done
grep -q "rect=255,191,768,576 " <<<"$line" || fail "full-screen bounds are not the movie's: $line"
echo "ok the movie's bounds function decides the shown area: $(field rect "$line")"
settle bounded 512 384 255,0,0
expect bounded 512 384 255,0,0 12 "bounds from the movie: the disc inside them"
close_all

echo "--- layered full-screen"
program "$WORK/layered.exe" "$WORK/disc.swf" "caption = layered" "translucent_allowed = true" \
  "start_playing = true"
start "$WORK/layered.exe"
window_of layered >/dev/null
wintool post "V_AXEngine main" $WM_FULLSCREEN 1 || fail "post WM_USER+120"
# The disc, 60 of 100 pixels scaled by 768 / 200, centred on the monitor.
for _ in $(seq 50); do
  line=$(window_of layered)
  IFS=, read -r l t r b <<<"$(field rect "$line")"
  [ $((r - l)) -gt 400 ] && break
  sleep 0.2
done
[ $(( (l + r) / 2 - 512 )) -ge -2 ] && [ $(( (l + r) / 2 - 512 )) -le 2 ] && [ $(( (t + b) / 2 - 384 )) -ge -2 ] &&
  [ $(( (t + b) / 2 - 384 )) -le 2 ] && [ $((r - l)) -ge 455 ] && [ $((r - l)) -le 465 ] ||
  fail "layered full-screen window is not the disc's part of the monitor: $line"
echo "ok layered full-screen: the window is the drawn part of the monitor: $(field rect "$line")"
close_all

echo "--- forced full-screen"
movie "$WORK/toggle.swf" --circle 100 100 60 FF0000 --frames 18 \
  --command 12 togglefullscreen "" --command 18 EXEC "vcommand:setcaption:toggled"
program "$WORK/forced.exe" "$WORK/toggle.swf" "caption = forced" "forced_full_screen = true" \
  "translucent_allowed = false" "start_playing = true"
start "$WORK/forced.exe"
line=$(window_of forced)
for _ in $(seq 50); do
  grep -q "$MONITOR " <<<"$line" && break
  sleep 0.2
  line=$(window_of forced)
done
grep -q "$MONITOR " <<<"$line" || fail "forced full-screen does not start full-screen: $line"
echo "ok forced: starts covering the monitor"
wintool post "V_AXEngine main" $WM_FULLSCREEN 0 || fail "post WM_USER+120 0"
line=$(window_of toggled)  # the movie has run "togglefullscreen" before renaming the window
sleep 0.5
line=$(window_of toggled)
grep -q "$MONITOR " <<<"$line" || fail "forced full-screen left: $line"
[ "$(( $(field style "$line") & CAPTION_AND_FRAME ))" -eq 0 ] || fail "forced full-screen got its frame back: $line"
echo "ok forced: WM_USER+120 with 0 and togglefullscreen leave it full-screen"
close_all
# The same movie without the force: its "togglefullscreen" enters full-screen.
program "$WORK/unforced.exe" "$WORK/toggle.swf" "caption = forced" "translucent_allowed = false" \
  "start_playing = true"
start "$WORK/unforced.exe"
line=$(window_of toggled)
sleep 0.5
line=$(window_of toggled)
grep -q "$MONITOR " <<<"$line" || fail "togglefullscreen did not enter full-screen: $line"
echo "ok unforced: togglefullscreen enters full-screen"
close_all
echo "all full-screen checks passed"
