#!/usr/bin/env bash
# The main context menu seen from outside: what it holds is read back from
# the native menu the engine shows (the menu trace), choices are made with
# the keyboard in the open menu, and what reaches the movie is read from the
# stand-in's trace.
#   - a right click opens it with the runtime items, the custom lines (A, A,
#     "", "", B give A, a separator, B) and one separator before the engine
#     items; a custom item sends its caption and the notification key; Close
#     ends the program with status 0;
#   - with every switch off it is empty and nothing opens; with the tray icon
#     off, minimising adds no icon;
#   - with a notification key and no variable, the key goes to the movie and
#     no menu opens;
#   - with the player section on (opened by the context-menu key): Zoom In
#     twice and Zoom Out once leave Zoom Out enabled, 100% disables it and is
#     checked; the player's quality and loop show as checks and Low and Loop
#     change them; a custom line chosen while no notification is set sends
#     nothing; Maximize maximises, and the item then says Restore and restores.
source "$(dirname "$0")/menus_common.bash"

base=("rectangular_mode = true" "no_frame = 1")

# --- Runtime items, custom lines, the notification and Close ---
menu_movie "$WORK/items.swf" "1:addmenuitems=Open, Save,open,," "1:setmenunotification=65,choice"
pack_program "$WORK/items.exe" "$WORK/items.swf" "${base[@]}" "caption = Items" \
  'custom_menu_lines = "A\nA\n\n\nB"' "show_minimize_item = 0" "show_always_on_top_item = 0" "show_sound_item = 0"
launch "$WORK/items.exe" Items
wait_for "$player_trace" $'FSCommand\tsetmenunotification' || fail "the movie's commands did not arrive"
right_click
wait_menu main 1
expect_menu main "50000 Open
50001 Save
-
41000 A
-
41004 B
-
143 Setup...
141 Close" "right click"
press Down Down Return
wait_no_menu
wait_for "$player_trace" $'SetVariable\tchoice\tSave' || fail "choosing Save did not set the variable: $(cat "$player_trace")"
wait_for "$player_trace" $'WindowMessage\t0x0101\t0x41' || fail "no notification key after Save"
grep -A1 -F $'SetVariable\tchoice\tSave' "$player_trace" | grep -qF $'WindowMessage\t0x0100\t0x41' ||
  fail "the key did not follow the variable"
echo "ok runtime item"
right_click
wait_menu main 2
press Down Down Down Down Return
wait_for "$player_trace" $'SetVariable\tchoice\tB' || fail "choosing the custom line B sent nothing"
echo "ok custom line"
right_click
wait_menu main 3
press Down Down Down Down Down Down Return
finish_within 20 "Close chosen in the menu"
echo "ok close from the menu"

# --- Everything off: an empty menu, nothing opens; no tray icon when minimised ---
menu_movie "$WORK/plain.swf"
pack_program "$WORK/empty.exe" "$WORK/plain.swf" "${base[@]}" "caption = Empty" "policy_display_right = off" \
  "show_close_item = 0" "show_minimize_item = 0" "show_setup_item = 0" "show_always_on_top_item = 0" \
  "show_sound_item = 0" "policy_tray_icon = off"
launch "$WORK/empty.exe" Empty
right_click
wait_for "$menu_trace" "menu main" || fail "the right click built no menu"
expect_menu main "" "everything off"
sleep 0.5
wintool windows '#32768' | grep -q 'visible=1' && fail "an empty menu opened"
echo "ok empty menu"
wintool post "V_AXEngine main" 0x111 142
sleep 2.5
grep -q '^tray' "$menu_trace" && fail "an icon was added with the tray preference off: $(cat "$menu_trace")"
[ "$(tray_icon_count)" = 0 ] || fail "the tray window lists an icon"
[ "$(window_visible VorlaneApplication)" = 1 ] || fail "the taskbar button went with the tray off"
close_engine
echo "ok minimise without the tray"

# --- A notification key without a variable: the key goes to the movie, no menu opens ---
menu_movie "$WORK/key.swf" "1:setmenunotification=66,"
pack_program "$WORK/key.exe" "$WORK/key.swf" "${base[@]}" "caption = Key"
launch "$WORK/key.exe" Key
wait_for "$player_trace" $'FSCommand\tsetmenunotification' || fail "the movie's command did not arrive"
right_click
wait_for "$player_trace" $'WindowMessage\t0x0101\t0x42' || fail "the notification key did not reach the movie"
grep -qF $'WindowMessage\t0x0100\t0x42' "$player_trace" || fail "no key down before the key up"
sleep 0.5
wintool windows '#32768' | grep -q 'visible=1' && fail "a menu opened though the movie takes the key instead"
[ "$(menu_count main)" = 0 ] || fail "a menu was built though the movie takes the key instead"
close_engine
echo "ok key instead of a menu"

# --- Notification key 0: choosing a custom item has no effect ---
menu_movie "$WORK/nokey.swf" "1:addmenuitems=Open" "1:setmenunotification=0,choice"
pack_program "$WORK/nokey.exe" "$WORK/nokey.swf" "${base[@]}" "caption = NoKey" "show_minimize_item = 0" \
  "show_always_on_top_item = 0" "show_sound_item = 0"
launch "$WORK/nokey.exe" NoKey
wait_for "$player_trace" $'FSCommand\tsetmenunotification' || fail "the movie's commands did not arrive"
right_click
wait_menu main 1
expect_menu main "50000 Open
-
143 Setup...
141 Close" "notification key 0"
press Down Return
wait_no_menu
sleep 1
grep -qF $'SetVariable\tchoice' "$player_trace" && fail "a custom item set the variable with key 0: $(cat "$player_trace")"
grep -qE $'^WindowMessage\t0x010[01]\t0x0(\t|\r?$)' "$player_trace" && fail "a custom item sent a key with key 0: $(cat "$player_trace")"
[ "$(window_visible "V_AXEngine main")" = 1 ] || fail "the window went with key 0"
close_engine
echo "ok custom item with notification key 0"

# --- The player section: zoom states; a custom line without notification ---
pack_program "$WORK/zoom.exe" "$WORK/plain.swf" "${base[@]}" "caption = Zoom" "policy_display_right = on" \
  "hidden_items = 20039, 20025, 20040, 20041" "custom_menu_lines = Z" "loop = true" \
  "show_close_item = 0" "show_minimize_item = 0" "show_setup_item = 0" "show_always_on_top_item = 0" \
  "show_sound_item = 0" "show_maximize_item = 1" "caption_maximize_item = Bigger" "caption_restore_item = Smaller"
launch "$WORK/zoom.exe" Zoom
open_number=0
# The context-menu key: the player leaves it to the window's default handling.
context_key() {
  open_number=$((open_number + 1))
  press Menu
  wait_menu main "$open_number"
}
# player_menu ZOOM-OUT 100% LOW HIGH LOOP: the menu of this program, with the
# marks given as " [disabled]", " [checked]" or nothing.
player_menu() {
  printf '%s\n' "20042 Zoom In" "20030 Zoom Out$1" "20046 100%$2" - "0 Quality [submenu]" "  30001 Low$3" \
    "  30002 Medium" "  30003 High$4" - "20043 Loop$5" - "41000 Z" - "144 Bigger"
}
context_key
expect_menu main "$(player_menu " [disabled]" "" "" " [checked]" " [checked]")" "at start"
press Down Return
context_key
press Down Return
context_key
press Down Down Return
context_key
expect_menu main "$(player_menu "" "" "" " [checked]" " [checked]")" "after Zoom In twice and Zoom Out once"
press Down Down Down Down Down Down Return
wait_no_menu
context_key
press Down Down Down Down Down Return
context_key
press Down Down Down Down Right Return
context_key
press Down Down Down Return
context_key
expect_menu main "$(player_menu " [disabled]" " [checked]" " [checked]" "" "")" "after Loop, Low and 100%"
press Up Return
wait_no_menu
maximised() { (($(field style "$(wintool windows 'V_AXEngine main' | tr -d '\r' | head -1)") & 0x01000000)) && echo 1 || echo 0; }
for _ in $(seq 50); do [ "$(maximised)" = 1 ] && break; sleep 0.1; done
[ "$(maximised)" = 1 ] || fail "Maximize from the menu did not maximise the window"
context_key
[ "$(last_menu main | tail -1)" = "144 Smaller" ] || fail "a maximised window's menu ends with $(last_menu main | tail -1)"
press Up Return
for _ in $(seq 50); do [ "$(maximised)" = 0 ] && break; sleep 0.1; done
[ "$(maximised)" = 0 ] || fail "Restore from the menu left the window maximised"
echo "ok maximize and restore"
if grep -v $'\tParamCount\t' "$player_trace" | grep -q '^SetVariable' ||
   grep -qx $'WindowMessage\t0x0100\t0x0' "$player_trace"; then
  fail "a custom line without notification reached the movie: $(cat "$player_trace")"
fi
close_engine
echo "ok zoom and no notification"
echo "menus context menu: ok"
