#!/usr/bin/env bash
# Docking seen from outside. A window dropped 19 pixels from the left edge
# docks there as a 40-pixel bar over the whole height (the movie learns edge
# 0); sizing cannot change its thickness; dragged to the middle it floats
# again at its floating size (edge 5); dropped 20 pixels from the edge it
# floats. The position is written at close and, with remember-position on,
# the next run comes up docked where it was; values that would put the window
# off the screen are refused. Always on top without the settings' permission
# to use the shell, a top bar covers the screen's top edge.
#
# Under Wine the shell answers the application-bar calls but never reserves
# space (the work area stays the whole screen), so this tests what the engine
# asks and how it places the window, not the shell's own behaviour; that no
# message goes to the shell in the always-on-top case is recorded by the
# core tests.
source "$(dirname "$0")/window_common.bash"

window_movie "$work/m.swf" --size 200 150 --frames 2 "1:fs:setdocknotification=dock"
common=("movie = m.swf" "rectangular_mode = true" "no_frame = 1" "click_to_move = true" "start_playing = true"
  "dock_left = 1" "dock_top = 1" "dock_bar_thickness = 40"
  "horizontal_placement = 0" "horizontal_position = 300" "vertical_position = 300")
key='HKCU\Software\Talvenor\V2\dock.exe'
"$src/tests/support/wine-run" reg delete "$key" /f > /dev/null 2>&1 || true
reg_value() {
  "$src/tests/support/wine-run" reg query "$key" /v "$1" 2> /dev/null | tr -d '\r' | awk -v n="$1" '$1 == n { print $3 }'
}

# drag_by DX DY: press in the window, move there in steps the 40 ms timer sees, rest, release.
drag_by() {
  window_rect
  local x=$((wl + 20)) y=$((wt + 20)) i
  xdotool mousemove "$x" "$y"
  sleep 0.3
  xdotool mousedown 1
  sleep 0.2
  for i in 1 2 3 4 5 6; do
    xdotool mousemove $((x + $1 * i / 6)) $((y + $2 * i / 6))
    sleep 0.1
  done
  sleep 0.3
  xdotool mouseup 1
  sleep 0.4
}
expect_rect() {
  window_rect
  [ "$wl $wt $wr $wb" = "$1" ] || fail "$2: the window is at $wl,$wt,$wr,$wb, expected $1"
}

pack dock "${common[@]}" "caption = Dock" "vertical_placement = 0" "remember_position = true"
: > "$trace"
start "$work/dock.exe"
focus_window Dock
expect_rect "300 300 500 450" "at start"
drag_by -281 0
expect_rect "0 0 40 768" "dropped 19 pixels from the left edge"
[ "$(traced dock)" = 0 ] || fail "the movie learnt edge '$(traced dock)', not 0 (left)"
[ "$(probe sizing 2 0 0 90 768)" = "0 0 40 768" ] || fail "sizing a left bar changed its thickness"

# Off the edge, dropped in the middle: the floating size at the drop position.
drag_by 400 300
window_rect
[ "$((wr - wl)) $((wb - wt))" = "200 150" ] || fail "undocked at $wl,$wt,$wr,$wb, not at the floating size"
[ "$(traced dock)" = 5 ] || fail "the movie learnt edge '$(traced dock)', not 5 (floating)"
# 20 pixels from the left edge: it floats.
drag_by $((20 - wl)) 0
expect_rect "20 $wt 220 $((wt + 150))" "dropped 20 pixels from the left edge"

# Docked again, then closed: the position values are written.
drag_by -10 0
expect_rect "0 0 40 768" "dropped 10 pixels from the left edge"
finish
[ "$(reg_value FormLeft) $(reg_value FormWidth) $(reg_value FormHeight) $(reg_value FormEdge)" = "0x0 0x28 0x300 0x0" ] ||
  fail "saved FormLeft, FormWidth, FormHeight, FormEdge: $(reg_value FormLeft) $(reg_value FormWidth) $(reg_value FormHeight) $(reg_value FormEdge)"
[ "$(reg_value Float_FormRight)" = "$(printf '0x%x' $((20 + 200)))" ] || fail "saved Float_FormRight $(reg_value Float_FormRight)"

# The next run comes up docked; taken off the edge it has its floating size again.
start "$work/dock.exe"
focus_window Dock
expect_rect "0 0 40 768" "the remembered position"
drag_by 400 200
window_rect
[ "$((wr - wl)) $((wb - wt))" = "200 150" ] || fail "the remembered floating size was not restored: $wl,$wt,$wr,$wb"
finish

# Remembered values off the screen, or of another type: the settings' placement.
"$src/tests/support/wine-run" reg add "$key" /v FormLeft /t REG_DWORD /d 5000 /f > /dev/null
start "$work/dock.exe"
expect_rect "300 300 500 450" "with FormLeft 5000"
finish
"$src/tests/support/wine-run" reg add "$key" /v FormLeft /t REG_SZ /d 0 /f > /dev/null
start "$work/dock.exe"
expect_rect "300 300 500 450" "with FormLeft of another type"
finish
"$src/tests/support/wine-run" reg delete "$key" /f > /dev/null 2>&1 || true

# Always on top, no permission for the shell: the top bar covers the screen's top edge.
pack ontop "${common[@]}" "caption = On top" "vertical_placement = 1" "policy_always_on_top = 1"
start "$work/ontop.exe"
expect_rect "0 0 1024 40" "a top bar while always on top"
finish
"$src/tests/support/wine-run" reg delete 'HKCU\Software\Talvenor\V2\ontop.exe' /f > /dev/null 2>&1 || true
echo "window docking: ok"
