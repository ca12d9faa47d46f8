#!/usr/bin/env bash
# Keep-aspect-ratio: with a 400 x 300 movie, the system's sizing message for
# the right edge at width 200 comes back with height 150 (and the other edges
# likewise); without the switch the rectangle stays as the user drew it.
# The sizing message is sent by the probe: without a window manager on the
# test display Wine does not size windows by their frame.
source "$(dirname "$0")/moviewin_common.bash"

movie "$work/m.swf" --size 400 300 --background 2040C0
common=("movie = m.swf" "rectangular_mode = true" "resizable_frame = 1"
  "horizontal_placement = 0" "vertical_placement = 0" "horizontal_position = 100" "vertical_position = 100")

# edge WMSZ RECT -> the rectangle the window answers
edge() { probe sizing "$@"; }

pack aspect "${common[@]}" "caption = Aspect" "keep_aspect_ratio = 1"
start "$work/aspect.exe"
got=$(edge 2 100 100 300 427)   # right edge at width 200
[ "$got" = "100 100 300 250" ] || fail "right edge: $got"
got=$(edge 1 300 100 500 427)   # left edge at width 200
[ "$got" = "300 100 500 250" ] || fail "left edge: $got"
got=$(edge 6 100 100 508 250)   # bottom edge at height 150
[ "$got" = "100 100 300 250" ] || fail "bottom edge: $got"
got=$(edge 3 100 277 508 427)   # top edge at height 150
[ "$got" = "100 277 300 427" ] || fail "top edge: $got"
finish

pack free "${common[@]}" "caption = Free"
start "$work/free.exe"
got=$(edge 2 100 100 300 427)
[ "$got" = "100 100 300 427" ] || fail "without keep-aspect-ratio: $got"
finish
echo "moviewin aspect: ok"
