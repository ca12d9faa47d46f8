#!/usr/bin/env bash
# The Setup dialog's controls where the layout puts them, read back from the
# window geometry of each control: three options in rows (1, 2) and (3) with
# the first pass's row gap; nine forced options giving an empty dialog of the
# minimum size; odd sizes, fonts and colours still giving a dialog on the
# screen. Saves a screenshot of a dialog in the author's fonts and colours
# (setup_dialog.png in this test's folder of the build tree).
source "$VORLANE_SOURCE_DIR/tests/e2e/prefs_common.bash" || exit 1

make_movie "$WORK/movie.swf"
forced_but_three=("policy_keyboard_interaction = on" "policy_display_right = off" "policy_background_audio = off"
                  "policy_desktop_icon = off" "policy_always_on_top = off" "windows_startup_allowed = 0")
all_forced=("${forced_but_three[@]}" "policy_mouse_interaction = on" "policy_sound = on" "policy_tray_icon = off")

# halves_to_even N: N / 2 rounded to the nearest integer, a half to the even one.
halves_to_even() { local h=$(($1 / 2)); if [ $(($1 % 2)) -eq 1 ] && [ $((h % 2)) -eq 1 ]; then h=$((h + 1)); fi; echo $h; }
expect_rect() {  # expect_rect ID LEFT TOP RIGHT BOTTOM
  local got; got=$(child_rect "$1")
  [ "$got" = "$2 $3 $4 $5" ] || fail "control $1 at $got, wanted $2 $3 $4 $5"
}
dialog_line() { wintool windows TSetupFrm | tr -d '\r' | head -1; }
client_size() {  # "width height" of the dialog's client area
  local l t r b; IFS=, read -r l t r b <<<"$(field client "$(dialog_line)")"; echo "$((r - l)) $((b - t))"
}
on_screen() {
  local l t r b; IFS=, read -r l t r b <<<"$(field rect "$(dialog_line)")"
  [ "$l" -ge 0 ] && [ "$t" -ge 0 ] && [ "$r" -le 1024 ] && [ "$b" -le 768 ] || fail "$1: dialog at $l,$t,$r,$b"
}
height_of() { local r; r=($(child_rect "$1")); echo $((r[3] - r[1])); }

# --- Three options, an odd client width, the author's fonts and colours ---
pack_program "$WORK/three.exe" "$WORK/movie.swf" "${forced_but_three[@]}" \
  "setup_width = 347" "setup_height = 300" "setup_caption = Layout test" "setup_header = Settings" \
  "setup_label_mouse = Mouse" "setup_label_sound_mute = Sound" "setup_label_tray = Tray" \
  "setup_background_colour = #FFF0C0" "setup_separator_colour = #0080FF" \
  "font_setup_header.colour = #C00000" "font_setup_header.points = 14" "font_setup_header.style = bold italic" \
  "font_mouse_label.colour = #0000C0" "font_mouse_label.points = 11" "font_mouse_label.style = underline" \
  "font_sound_label.colour = #008000" "font_sound_label.points = 9" \
  "font_tray_label.colour = #800080" "font_tray_label.style = bold"
open_setup "$WORK/three.exe"
read -r cw ch <<<"$(client_size)"
[ $((cw % 2)) -eq 1 ] || fail "wanted an odd client width, got $cw"
W=$(($(halves_to_even "$cw") - 10))
hh=$(height_of 2); lh_mouse=$(height_of 201); lh_sound=$(height_of 204); lh_tray=$(height_of 207)
for h in "$hh" "$lh_mouse" "$lh_sound" "$lh_tray"; do [ "$h" -gt 0 ] || fail "a label without height: $(setup_children)"; done
expect_rect 1 12 8 44 40
expect_rect 2 55 12 $((cw - 10)) $((12 + hh))
sep=$((12 + hh + 10)); [ "$sep" -ge 50 ] || sep=50
expect_rect 3 6 "$sep" $((cw - 6)) $((sep + 1))
row1=$((sep + 16))
expect_rect 101 10 "$row1" 26 $((row1 + 17))
expect_rect 201 26 $((row1 + 2)) $((26 + W - 40)) $((row1 + 2 + lh_mouse))
expect_rect 104 $((10 + W)) "$row1" $((26 + W)) $((row1 + 17))
expect_rect 204 $((26 + W)) $((row1 + 2)) $((26 + W + W - 40)) $((row1 + 2 + lh_sound))
lowest=$((row1 + 2 + (lh_mouse > lh_sound ? lh_mouse : lh_sound)))
# The first pass put row 2 one plain gap (10) lower; its lowest bottom sets
# the gap (R = 1) for the passes after it.
gap=$((10 + ch - (lowest + 10 + 2 + lh_tray) - 30))
expect_rect 107 10 $((lowest + gap)) 26 $((lowest + gap + 17))
expect_rect 207 26 $((lowest + gap + 2)) $((26 + W - 40)) $((lowest + gap + 2 + lh_tray))
for hidden in 102 103 105 106 108 109 202 203 205 206 208 209; do
  [ "$(field visible "$(child $hidden)")" = 0 ] || fail "forced option $hidden shown"
done
# What the user sees: the dialog's colours at its corner and on the separator.
IFS=, read -r sl st sr sb <<<"$(field client "$(dialog_line)")"
IFS=, read -r wl wt wr wb <<<"$(field rect "$(dialog_line)")"
import -window root "$WORK/screen.png"
convert "$WORK/screen.png" -crop "$((wr - wl))x$((wb - wt))+$wl+$wt" +repage "$WORK/setup_dialog.png"
pixel() { convert "$WORK/screen.png" -crop "1x1+$1+$2" txt:- | grep -o '#[0-9A-F]\{6\}' | head -1; }
[ "$(pixel $((sr - 4)) $((sb - 4)))" = "#FFF0C0" ] || fail "dialog colour $(pixel $((sr - 4)) $((sb - 4)))"
[ "$(pixel $((sl + cw / 2)) $((st + sep)))" = "#0080FF" ] || fail "separator colour $(pixel $((sl + cw / 2)) $((st + sep)))"
close_setup
echo "ok three options at their places (client $cw x $ch, column $W, gap $gap); screenshot $WORK/setup_dialog.png"

# --- Nine forced options in a dialog the record sizes 0 x 0, odd header font ---
pack_program "$WORK/none.exe" "$WORK/movie.swf" "${all_forced[@]}" "setup_width = 0" "setup_height = 0" \
  "font_setup_header.face = " "font_setup_header.height = 0" "font_setup_header.points = 0" \
  "font_setup_header.colour = 4278190080" "setup_background_colour = 2147483663"
open_setup "$WORK/none.exe"
read -r cw ch <<<"$(client_size)"
hh=$(height_of 2)
[ "$hh" -gt 0 ] || fail "header without height"
sep=$((12 + hh + 10)); [ "$sep" -ge 50 ] || sep=50
[ "$cw" -ge 338 ] && [ "$ch" -ge $((sep + 16 + 30)) ] || fail "empty dialog's client $cw x $ch, wanted 338 x $((sep + 46))"
for id in $(seq 101 109) $(seq 201 209); do
  [ "$(field visible "$(child "$id")")" = 0 ] || fail "forced option $id shown"
done
on_screen "empty dialog"
close_setup
echo "ok nine forced options: client $cw x $ch"

# --- A dialog the record makes 100000 x 100000, labels without size or face ---
pack_program "$WORK/huge.exe" "$WORK/movie.swf" "${forced_but_three[@]}" "setup_width = 100000" \
  "setup_height = 100000" "font_mouse_label.face = " "font_mouse_label.points = 0" "font_mouse_label.height = 0" \
  "font_sound_label.points = -3" "font_sound_label.height = 100000"
open_setup "$WORK/huge.exe"
on_screen "huge dialog"
for id in 201 204 207; do
  [ "$(height_of "$id")" -ge 8 ] || fail "label $id too small to read: $(child "$id")"
  [ "$(field visible "$(child "$id")")" = 1 ] || fail "label $id hidden"
done
close_setup
echo "ok odd sizes and fonts: the dialog stays on the screen and readable"
