#!/usr/bin/env bash
# The tray icon seen from outside: Wine's tray window lists the icon, clicks
# on it go through the engine's callback, the tray menu is read back from the
# menu the engine shows, and the record handed to the shell is in the menu
# trace.
#   - Movie.EXE gets the tip "Movie" (the tooltip shows when hovering);
#   - a left double click never opens the tray menu and leaves the window
#     not topmost; a right click opens it
#     with Minimize and Close even though their switches are 0; Minimize
#     hides the window, a double click brings it back; the balloon
#     'Done,Backup,Warning,false' is shown; Close ends the program with
#     status 0 and the icon leaves the tray window;
#   - a.exe.exe started hidden in the tray with the taskbar button hidden
#     gets the tip "a", shows no window until WM_USER+123 restores it, and
#     balloons with too few or too many fields do no harm;
#   - a full-screen start hidden in the tray goes full-screen once restored
#     from the tray;
#   - a program file without ".exe" gets an empty tip;
#   - a program set to close when it loses the activation ends (status 0)
#     when another program comes up.
source "$(dirname "$0")/menus_common.bash"

base=("rectangular_mode = true" "no_frame = 1" "policy_tray_icon = on")
off=("show_close_item = 0" "show_minimize_item = 0" "show_setup_item = 0" "show_always_on_top_item = 0"
     "show_sound_item = 0")

# tray_click BUTTON [REPEAT]: clicks the icon.
tray_click() {
  tray_icon_rect
  xdotool mousemove "$ix" "$iy" click --repeat "${2:-1}" --delay 60 "$1"
}

# --- Movie.EXE: tip, clicks, tray menu, minimise and restore, balloon, close ---
menu_movie "$WORK/balloon.swf" "30:balloon=Done,Backup,Warning,false"
pack_program "$WORK/Movie.EXE" "$WORK/balloon.swf" "${base[@]}" "${off[@]}" "caption = TrayMovie"
reset_traces
start_engine "$WORK/Movie.EXE"
main_window >/dev/null
wait_for "$menu_trace" "tray add" || fail "no tray icon added"
grep -qE '^tray add size=488 id=100 flags=0x7 callback=0x41E icon=1 .* result=1 tip=Movie title= text=$' "$menu_trace" ||
  fail "tray record: $(cat "$menu_trace")"
[ "$(tray_icon_count)" = 1 ] || fail "the tray window lists $(tray_icon_count) icons"
echo "ok icon and tip"

# The balloon comes on frame 30, once the icon is there.
wait_for "$player_trace" $'FSCommand\tballoon' 150 || fail "the balloon command never came"
wait_for "$menu_trace" "tray modify" || fail "the balloon did not modify the icon"
grep -qE '^tray modify .*flags=0x10 .*info=0x12 timeout=10000 result=1 tip=Movie title=Backup text=Done$' "$menu_trace" ||
  fail "balloon record: $(grep '^tray modify' "$menu_trace")"
balloon=
for _ in $(seq 30); do
  balloon=$(wintool windows tooltips_class32 | tr -d '\r' | grep 'visible=1' || true)
  [ -n "$balloon" ] && break
  sleep 0.1
done
[ -n "$balloon" ] || fail "no balloon window shown"
import -window root "$WORK/balloon.png"
echo "ok balloon (screenshot balloon.png)"

tray_click 1 2
sleep 1
[ "$(menu_count tray)" = 0 ] || fail "a left double click opened the tray menu"
[ "$(window_visible 'V_AXEngine main')" = 1 ] || fail "a double click on a visible window hid it"
exstyle=$(field exstyle "$(wintool windows 'V_AXEngine main' | tr -d '\r' | head -1)")
(((exstyle & 0x8) == 0)) || fail "a double click left the window topmost (exstyle $exstyle) without always on top"
echo "ok double click opens no menu"

tray_click 3
wait_menu tray 1
expect_menu tray "142 Minimize
141 Close" "visible window, switches 0"
press Down Return
wait_visible "V_AXEngine main" 0 "Minimize from the tray menu left the window shown"
[ "$(window_visible VorlaneApplication)" = 1 ] || fail "the taskbar button went though it is not to be hidden"
echo "ok minimise to the tray"

tray_click 3
wait_menu tray 2
expect_menu tray "140 Restore
141 Close" "hidden window"
press Escape
wait_no_menu
tray_click 1 2
wait_visible "V_AXEngine main" 1 "a double click did not bring the window back"
echo "ok restore by double click"

tray_click 3
wait_menu tray 3
press Down Down Return
finish_within 20 "Close chosen in the tray menu"
grep -qE '^tray delete .*result=1' "$menu_trace" || fail "the icon was not deleted: $(cat "$menu_trace")"
[ "$(tray_icon_count)" = 0 ] || fail "the tray window still lists the icon"
echo "ok close from the tray"

# --- a.exe.exe: hidden start in the tray, hidden taskbar button, odd balloons, WM_USER+123 ---
menu_movie "$WORK/odd.swf" "1:balloon=OnlyText" "1:balloon=a,b,c,d,e,f" "30:balloon=,"
pack_program "$WORK/a.exe.exe" "$WORK/odd.swf" "${base[@]}" "caption = TrayHidden" "start_hidden_in_tray = 1" \
  "hide_taskbar_button = 1"
reset_traces
start_engine "$WORK/a.exe.exe"
wait_for "$menu_trace" "tray add" || fail "no tray icon added at a hidden start"
grep -qE '^tray add .*result=1 tip=a title= text=$' "$menu_trace" || fail "tray record: $(cat "$menu_trace")"
wait_for "$player_trace" $'FSCommand\tballoon\t,' 150 || fail "the movie's last balloon never came"
sleep 0.5
[ "$(window_visible 'V_AXEngine main')" = 0 ] || fail "the main window showed at a start hidden in the tray"
[ "$(window_visible VorlaneApplication)" = 0 ] || fail "the taskbar button showed though it is to be hidden"
for expected in 'info=0x1 .*title= text=OnlyText' 'info=0x1 .*title=b text=a' 'info=0x1 .*title= text='; do
  grep -qE "^tray modify .*$expected\$" "$menu_trace" || fail "no balloon '$expected': $(grep '^tray' "$menu_trace")"
done
echo "ok hidden start and odd balloons"
wintool post "V_AXEngine main" 0x47B
wait_visible "V_AXEngine main" 1 "WM_USER+123 did not restore the window"
echo "ok WM_USER+123"
close_engine

# --- Restored from the tray: a full-screen start that waited for it goes full-screen ---
pack_program "$WORK/full.exe" "$WORK/odd.swf" "rectangular_mode = true" "policy_tray_icon = on" \
  "caption = TrayFull" "start_hidden_in_tray = 1" "forced_full_screen = true"
reset_traces
start_engine "$WORK/full.exe"
wait_for "$menu_trace" "tray add" || fail "no tray icon added at a hidden full-screen start"
sleep 0.5
[ "$(window_visible 'V_AXEngine main')" = 0 ] || fail "the main window showed at a start hidden in the tray"
framed=$(field style "$(wintool windows 'V_AXEngine main' | tr -d '\r' | head -1)")
(((framed & 0xC00000) == 0xC00000)) || fail "the framed window has no caption before full-screen: $framed"
tray_click 1 2
wait_visible "V_AXEngine main" 1 "a double click did not restore the window"
for _ in $(seq 50); do
  style=$(field style "$(wintool windows 'V_AXEngine main' | tr -d '\r' | head -1)")
  (((style & 0xC00000) == 0)) && break
  sleep 0.1
done
(((style & 0xC00000) == 0)) || fail "restored from the tray, the window kept its caption (style $style): not full-screen"
close_engine
echo "ok full-screen after the restore"

# --- No ".exe" in the name: an empty tip ---
cp "$WORK/a.exe.exe" "$WORK/Movie.bin"
reset_traces
start_engine "$WORK/Movie.bin"
wait_for "$menu_trace" "tray add" || fail "no tray icon for Movie.bin"
grep -qE '^tray add .*result=1 tip= title= text=$' "$menu_trace" || fail "tray record: $(cat "$menu_trace")"
wintool post "V_AXEngine main" 0x47B
wait_visible "V_AXEngine main" 1 "Movie.bin's window did not come up"
close_engine
echo "ok empty tip"

# --- Closing when another program takes the activation ---
pack_program "$WORK/deactivate.exe" "$WORK/odd.swf" "rectangular_mode = true" "no_frame = 1" "caption = Deactivate" \
  "close_on_deactivate = true"
launch "$WORK/deactivate.exe" Deactivate
"$RUN" notepad >/dev/null 2>&1 &
notepad=$!
finish_within 20 "another program was activated"
wintool wait Notepad 10 >/dev/null && wintool close Notepad
wait "$notepad" || true
echo "ok close on deactivation"
echo "menus tray icon: ok"
