#!/usr/bin/env bash
# A version-7 movie on a version-6 stand-in counts as a missing player. With
# the web-page offer, the page and the success movie land in the temporary
# folder and are reused by the next run (a replaced success movie gets the
# next number); with no offer, an error box and a clean exit.
source "$(dirname "$0")/moviewin_common.bash"

movie "$work/m7.swf" --size 200 150 --version 7
temp=$(run cmd /c 'echo %TEMP%' | tr -d '\r')
utemp=$(run winepath -u "$temp" 2> /dev/null | tr -d '\r')
[ -d "$utemp" ] || fail "no temporary folder $utemp"
rm -f "$utemp"/Success*.swf "$utemp"/InstTheLatestFlashActiveX*.htm

export FLASH_STANDIN_VERSION=6.0
# The browser's place is taken by a program that ends at once.
export VORLANE_BROWSER='C:\windows\system32\hostname.exe'
export VORLANE_PLAYER_CABINET='http://cabinet.test/player.cab'

# run_page: one run that answers the question with Yes; the program then ends by itself.
run_page() {
  "$src/tests/support/wine-run" "$work/page.exe" &
  program=$!
  probe dialog 40 > "$work/dialog.txt" || fail "no question box"
  grep -q 'version 7' "$work/dialog.txt" || fail "question without the movie's version: $(cat "$work/dialog.txt")"
  probe press Yes || fail "no Yes button"
  wait "$program" || fail "exit status $?"
  program=
  probe gone 10 || fail "the main window stayed"
}

pack page "movie = m7.swf" "caption = Page" "offer_install_page = true"
run_page
cmp "$utemp/Success1.swf" "$src/src/resources/success.swf" || fail "Success1.swf is not the success movie"
page=$utemp/InstTheLatestFlashActiveX1.htm
[ -f "$page" ] || fail "no page"
grep -q 'VALUE="Success1.swf"' "$page" || fail "the page does not show Success1.swf"
grep -q 'codebase="http://cabinet.test/player.cab#version=77,0,99,0"' "$page" || fail "codebase: $(cat "$page")"
before=$(stat -c %Y "$utemp/Success1.swf" "$page")

sleep 1.1
run_page
[ "$(stat -c %Y "$utemp/Success1.swf" "$page")" = "$before" ] || fail "the files were written again"
[ ! -e "$utemp/Success2.swf" ] && [ ! -e "$utemp/InstTheLatestFlashActiveX2.htm" ] || fail "new files instead of reuse"

echo "not the success movie" > "$utemp/Success1.swf"
run_page
cmp "$utemp/Success2.swf" "$src/src/resources/success.swf" || fail "no Success2.swf after Success1.swf changed"
grep -q 'VALUE="Success2.swf"' "$utemp/InstTheLatestFlashActiveX2.htm" || fail "the second page does not show Success2.swf"

# The packed installer: asked for, extracted into the temporary folder under
# its stored name and run (the probe stands in for it: it ends at once), then
# the player is looked for again; still missing, the program ends.
cp "$win/moviewin_probe.exe" "$work/setup_player.exe"
rm -f "$utemp/setup_player.exe"
pack installer "movie = m7.swf" "caption = Installer" "offer_packed_installer = true" \
  "item = Flash ActiveX Installer | setup_player.exe"
"$src/tests/support/wine-run" "$work/installer.exe" &
program=$!
probe dialog 40 > "$work/installer.txt" || fail "no installer question"
grep -q 'version 7' "$work/installer.txt" || fail "installer question: $(cat "$work/installer.txt")"
probe press Yes || fail "no Yes button"
wait "$program" || fail "exit status $?"
program=
cmp "$utemp/setup_player.exe" "$win/moviewin_probe.exe" || fail "the installer was not extracted to $utemp"
rm -f "$utemp/setup_player.exe"

# No offer: an error box, then a clean exit.
pack none "movie = m7.swf" "caption = None"
"$src/tests/support/wine-run" "$work/none.exe" &
program=$!
probe dialog 40 > "$work/error.txt" || fail "no error box"
grep -q 'version 7' "$work/error.txt" || fail "error box text: $(cat "$work/error.txt")"
probe press OK || fail "no OK button"
wait "$program" || fail "exit status $?"
program=
probe gone 10 || fail "the main window stayed"
rm -f "$utemp"/Success*.swf "$utemp"/InstTheLatestFlashActiveX*.htm
echo "moviewin missing player: ok"
