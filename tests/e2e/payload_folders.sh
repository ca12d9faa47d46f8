#!/usr/bin/env bash
# Items built by the packer, seen in the working folder of a temporary folder
# of this test's own: a first run creates "Vrl_Rt" with the tag folders x and
# x\y (two items, one tag), tool\quorvs.ini for Tool.Quorvs.INI, and the tool
# folder timer completed with VTimer.EXE ('[]' names no tool); at exit the
# tag and tool folders go and the empty-tag file keeps the folder; the next
# run reclaims that leftover (number 0); a leftover holding links to outside
# is never followed: what the links point to survives.
source "$VORLANE_SOURCE_DIR/tests/tools/e2e_common.bash" || exit 1

temp=$WORK/temp
work=$temp/Vrl_Rt
files=$WORK/files
mkdir -p "$temp" "$files"
printf 'one' > "$files/One.txt"
printf 'two' > "$files/two.txt"
printf 'keep' > "$files/keep.dat"
printf '[Nothing]\r\n' > "$files/Tool.Quorvs.INI"
printf '[Timer]\r\nskin=skin.bmp\r\n' > "$files/timer.quorvs.ini"
printf 'MZtimer' > "$files/VTimer.EXE"
printf '[]\r\n' > "$files/empty.quorvs.ini"
make_movie "$WORK/movie.swf"
pack_program "$WORK/items.exe" "$WORK/movie.swf" "caption = Items folders test" \
  "item = x\\y | $files/One.txt" "item = x\\y | $files/two.txt" \
  "item = | $files/keep.dat" "item = | $files/Tool.Quorvs.INI" \
  "item = | $files/timer.quorvs.ini" "item = | $files/VTimer.EXE" "item = | $files/empty.quorvs.ini"

# The engine with TMP and TEMP pointing at our folder (Wine takes them from
# the Windows environment, so a command interpreter sets them).
start_in_temp() {
  "$RUN" cmd /c "set TMP=$(winpath "$temp")&& set TEMP=$(winpath "$temp")&& $(winpath "$WORK/items.exe")" \
    >/dev/null 2>&1 &
  ENGINE_PID=$!
}

# Wine programs that outlive a call (the desktop, services) take over the
# descriptors of the call that started them: quiet calls keep them away
# from the test's own output.
close_quietly() {
  wintool close "V_AXEngine main" </dev/null >/dev/null 2>&1 || fail "no main window to close"
  finish_engine
}
window_up() { wintool wait "V_AXEngine main" 30 </dev/null >/dev/null 2>&1 || fail "no main window"; }

listing() { (cd "$1" && find . -mindepth 1 | LC_ALL=C sort | tr '\n' ' '); }

start_in_temp
window_up
expected="./Vrl_Rt ./Vrl_Rt/empty ./Vrl_Rt/empty/quorvs.ini ./Vrl_Rt/keep.dat ./Vrl_Rt/timer"
expected+=" ./Vrl_Rt/timer/VTimer.EXE ./Vrl_Rt/timer/quorvs.ini ./Vrl_Rt/tool ./Vrl_Rt/tool/quorvs.ini ./Vrl_Rt/vtimer.exe"
expected+=" ./Vrl_Rt/x ./Vrl_Rt/x/y ./Vrl_Rt/x/y/one.txt ./Vrl_Rt/x/y/two.txt "
[ "$(listing "$temp")" = "$expected" ] ||
  fail "first run: $(listing "$temp")"
[ "$(cat "$work/x/y/one.txt")" = one ] || fail "one.txt content"
cmp -s "$work/tool/quorvs.ini" "$files/Tool.Quorvs.INI" || fail "tool description content"
cmp -s "$work/timer/VTimer.EXE" "$files/VTimer.EXE" || fail "satellite tool not copied into its folder"
close_quietly
[ "$(listing "$temp")" = "./Vrl_Rt ./Vrl_Rt/keep.dat ./Vrl_Rt/vtimer.exe " ] || fail "after exit: $(listing "$temp")"
echo "ok first run and exit"

printf 'stale' > "$work/stale.txt"
start_in_temp
window_up
[ ! -e "$work/stale.txt" ] || fail "leftover not reclaimed"
[ ! -e "$temp/Vrl_Rt1" ] || fail "a second folder for a leftover that was free"
[ -f "$work/x/y/two.txt" ] || fail "second run: $(listing "$temp")"
close_quietly
echo "ok leftover reclaimed"

outside=$WORK/precious
mkdir -p "$outside" "$work/sub"
printf 'precious' > "$outside/keep.txt"
ln -s "$outside" "$work/folder-link"
ln -s "$outside/keep.txt" "$work/sub/file-link"
start_in_temp
window_up
close_quietly
[ "$(cat "$outside/keep.txt" 2>/dev/null)" = precious ] || fail "a link was followed: $(listing "$outside")"
[ -L "$work/folder-link" ] || fail "folder link target touched"
echo "ok links not followed"
