#!/usr/bin/env bash
# Plug-ins in a packed program, recorded by the recording test plug-in (one
# copy per row, each writing into one log): the parameters reach
# "VorlaneInit"; "vcommand:" commands reach the rows whose lower-case name
# starts them, in list order ('Calc' never), with a reply replacing the text
# for the rows after (a reply "setup" opens the Setup dialog); the callback
# answers full-screen and adds in-memory
# files; "BeforeShow", "AfterShow", "VorlaneUninit" and the freeing follow in
# that order; a missing library shows nothing. The before-show text starts
# the working folder's tool.exe with its parameters.
source "$VORLANE_SOURCE_DIR/tests/tools/e2e_common.bash" || exit 1

files=$WORK/files
mkdir -p "$files"
for name in calc calcx upper se; do cp "$WINBIN/record_plugin.dll" "$files/$name.dll"; done
cp "$WINBIN/record_program.exe" "$files/tool.exe"
log=$WORK/calls.log
record=$WORK/started.log
logw=$(winpath "$log")

python3 "$SRC/tests/e2e/commands_movie.py" "$WORK/plugins.swf" \
  "exec=vcommand:calc add 1" "exec=vcommand:calcx go" "exec=vcommand:Calc selectors" \
  "exec=vcommand:calc reply setup" "exec=vcommand:calc file plugin.txt who=plugin" \
  "exec=vcommand:fullscreen" "exec=vcommand:calc fullscreen" "exec=vcommand:nofullscreen" \
  "exec=vcommand:calc fullscreen"
pack_program "$WORK/plugins.exe" "$WORK/plugins.swf" "caption = Plug-ins test" \
  "item = | $files/calc.dll" "item = | $files/calcx.dll" "item = | $files/upper.dll" "item = | $files/se.dll" \
  "item = | $files/tool.exe" \
  "plugin_list = calc | calc.dll | mode=1 log=$logw" "plugin_list = calcx | calcx.dll | log=$logw" \
  "plugin_list = Calc | upper.dll | log=$logw" "plugin_list = gone | missing.dll | log=$logw" \
  "plugin_list = se | se.dll | log=$logw" \
  "before_show_command = beforeshow=tool.exe /q"

VORLANE_TEST_RECORD=$(winpath "$record") start_engine "$WORK/plugins.exe"
main_window >/dev/null
# Every command of the first frame has reached the plug-ins once the last one did.
for _ in $(seq 100); do [ "$(grep -c 'calc.dll fullscreen' "$log" 2>/dev/null)" = 2 ] && break; sleep 0.1; done
! wintool dialog 0.5 >/dev/null || fail "a message box appeared: $(wintool dialog 0)"
wintool wait TSetupFrm 10 >/dev/null || fail "the reply \"setup\" did not open the Setup dialog"
echo "ok a reply \"setup\" opens the Setup dialog"
close_engine

# The lines matching $1, with the log's own path shown as LOG.
only() { grep -E "$1" "$log" | while IFS= read -r line; do echo "${line//"$logw"/LOG}"; done; }
expected="calc.dll init mode=1 log=LOG
calcx.dll init log=LOG
upper.dll init log=LOG
se.dll init log=LOG
calc.dll beforeshow
calcx.dll beforeshow
upper.dll beforeshow
se.dll beforeshow
calc.dll aftershow
calcx.dll aftershow
upper.dll aftershow
se.dll aftershow
calc.dll uninit 0
calc.dll freed
calcx.dll uninit 0
calcx.dll freed
upper.dll uninit 0
upper.dll freed
se.dll uninit 0
se.dll freed"
[ "$(only ' (init|beforeshow|aftershow|uninit|freed)')" = "$expected" ] ||
  fail "lifecycle calls: $(only ' (init|beforeshow|aftershow|uninit|freed)')"
[ "$(tail -1 "$log")" = "se.dll freed" ] || fail "calls after the last library was freed: $(tail -3 "$log")"
echo "ok init, before show, after show, uninit and free in list order"

expected="calc.dll command calc add 1
calc.dll command calcx go
calcx.dll command calcx go
calc.dll command Calc selectors
calc.dll selectors app=1 main=1 one=0 player=1 other=0
calc.dll command calc reply setup
se.dll command setup
calc.dll command calc file plugin.txt who=plugin
calc.dll command calc fullscreen
calc.dll fullscreen 1
calc.dll command calc fullscreen
calc.dll fullscreen 0"
[ "$(only ' (command|selectors|fullscreen [01])')" = "$expected" ] ||
  fail "commands: $(only ' (command|selectors|fullscreen [01])')"
echo "ok commands offered by name in list order, replies replace the text, callback selectors"

[ "$(cat "$record" 2>/dev/null)" = "started /q" ] || fail "before-show program: '$(cat "$record" 2>/dev/null)'"
echo "ok before-show program started with its parameters"
