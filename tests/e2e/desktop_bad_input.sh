#!/usr/bin/env bash
# The main context menu with more than any menu should hold: the movie adds
# a caption of 60,000 characters with "&" and a tab, then 10,000 more items.
# The menu shows the first 1,000 runtime items, each caption cut to 255
# characters, and still opens and closes; choosing the long item sends its
# whole caption. Closing the program while this menu or the player's own
# menu is open ends it with status 0.
source "$(dirname "$0")/menus_common.bash"

long="Save & go	Ctrl+S$(printf 'w%.0s' $(seq 60000))"
many=$(seq -s, 1 10000)
menu_movie "$WORK/flood.swf" "1:addmenuitems=$long" "1:addmenuitems=$many" "1:setmenunotification=65,choice"
pack_program "$WORK/flood.exe" "$WORK/flood.swf" "rectangular_mode = true" "no_frame = 1" "caption = Flood" \
  "show_minimize_item = 0" "show_setup_item = 0" "show_always_on_top_item = 0" "show_sound_item = 0"
launch "$WORK/flood.exe" Flood
wait_for "$player_trace" $'FSCommand\tsetmenunotification' 200 || fail "the movie's commands did not arrive"
wintool post "V_AXEngine main" 0x7B 0 $(((200 << 16) | 200))
wait_menu main 1
shown=$(last_menu main)
[ "$(wc -l <<<"$shown")" = 1002 ] || fail "the menu holds $(wc -l <<<"$shown") lines"
[ "$(head -1 <<<"$shown")" = "50000 Save & go\\tCtrl+S$(printf 'w%.0s' $(seq 239))" ] ||
  fail "the long caption shows as $(head -1 <<<"$shown" | cut -c1-80)..."
[ "$(sed -n 1000p <<<"$shown")" = "50999 999" ] || fail "the last runtime item shown is $(sed -n 1000p <<<"$shown")"
[ "$(tail -2 <<<"$shown" | tr '\n' '|')" = "-|141 Close|" ] || fail "the menu ends with $(tail -2 <<<"$shown")"
echo "ok bounded menu"
press Down Return
wait_no_menu
wait_for "$player_trace" $'WindowMessage\t0x0101\t0x41' || fail "choosing the long item sent no key"
tr -d '\r' < "$player_trace" | grep -qxF "SetVariable	choice	$long" || fail "the long caption did not reach the movie whole"
echo "ok long caption chosen"
wintool post "V_AXEngine main" 0x7B 0 $(((200 << 16) | 200))
wait_menu main 2
wintool close "V_AXEngine main"
finish_within 20 "WM_CLOSE while the menu was open"
echo "ok closed with the menu open"

# The same with the player's own menu open.
pack_program "$WORK/player.exe" "$WORK/flood.swf" "rectangular_mode = true" "no_frame = 1" "caption = PlayerMenu" \
  "policy_display_right = on"
launch "$WORK/player.exe" PlayerMenu
right_click
for _ in $(seq 100); do wintool windows '#32768' | grep -q 'visible=1' && break; sleep 0.1; done
wintool windows '#32768' | grep -q 'visible=1' || fail "the player's menu did not open"
wintool close "V_AXEngine main"
finish_within 20 "WM_CLOSE while the player's menu was open"
echo "ok closed with the player's menu open"
echo "menus bad input: ok"
