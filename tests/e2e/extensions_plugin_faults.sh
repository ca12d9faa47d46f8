#!/usr/bin/env bash
# Faulting plug-ins in a packed program (the fault test plug-in raises an
# access violation in the export its parameters name): a faulting
# "VorlaneInit" shows "Error initializing plug-in f1.dll" and the plug-in
# still receives commands; a faulting "BeforeShow" shows the fault's own
# text and the next plug-in's "BeforeShow" still runs; a command function
# handing back a text without an end is ignored; every library is freed at
# exit. A before-show text naming a ".dat" file starts nothing. A list of
# 16,384 bytes of nothing but VT and LF loads nothing and the program runs
# and ends as usual.
source "$VORLANE_SOURCE_DIR/tests/tools/e2e_common.bash" || exit 1

files=$WORK/files
mkdir -p "$files"
for name in f1 f2 f3; do cp "$WINBIN/fault_plugin.dll" "$files/$name.dll"; done
cp "$WINBIN/record_plugin.dll" "$files/r.dll"
cp "$WINBIN/record_program.exe" "$files/tool.dat"
log=$WORK/calls.log
record=$WORK/started.log
logw=$(winpath "$log")

python3 "$SRC/tests/e2e/commands_movie.py" "$WORK/faults.swf" \
  "exec=vcommand:fi go" "exec=vcommand:fl go" "exec=vcommand:r done"
pack_program "$WORK/faults.exe" "$WORK/faults.swf" "caption = Plug-in faults test" \
  "item = | $files/f1.dll" "item = | $files/f2.dll" "item = | $files/f3.dll" "item = | $files/r.dll" \
  "item = | $files/tool.dat" \
  "plugin_list = fi | f1.dll | fault=init log=$logw" "plugin_list = fb | f2.dll | fault=beforeshow log=$logw" \
  "plugin_list = fl | f3.dll | fault=longtext log=$logw" "plugin_list = r | r.dll | log=$logw" \
  "before_show_command = beforeshow=tool.dat /q"

# dialog_says TEXT: the next message box holds TEXT; it is then answered.
dialog_says() {
  local box
  box=$(wintool dialog 30 | tr -d '\r') && [ -n "$box" ] || fail "no message box for '$1'"
  grep -qF "text=$1" <<<"$box" || fail "message box: $box"
  wintool press OK 5 >/dev/null || fail "could not answer: $box"
  # Until the box has gone it would answer for the next one.
  for _ in $(seq 50); do
    [ "$(wintool dialog 0 | tr -d '\r')" = "$box" ] || break
    sleep 0.1
  done
}

VORLANE_TEST_RECORD=$(winpath "$record") start_engine "$WORK/faults.exe"
dialog_says "Error initializing plug-in f1.dll"
echo "ok initialising fault reported"
dialog_says "Access violation at address "
box_text=$(grep -c "f2.dll beforeshow" "$log" || true)
[ "$box_text" = 1 ] || fail "f2's BeforeShow was not called once"
echo "ok before-show fault reported with the fault's text"
main_window >/dev/null
for _ in $(seq 100); do grep -q 'r.dll command r done' "$log" 2>/dev/null && break; sleep 0.1; done
close_engine

# calls PATTERN: the recorded calls matching it, one per plug-in in list order.
calls() { grep -E "$1" "$log" | tr '\n' ' '; }
[ "$(calls ' command ')" = "f1.dll command fi go f3.dll command fl go r.dll command r done " ] ||
  fail "commands: $(calls ' command ')"
echo "ok a plug-in whose init faulted still receives commands; an endless reply is ignored"
[ "$(calls ' beforeshow')" = "f1.dll beforeshow f2.dll beforeshow f3.dll beforeshow r.dll beforeshow " ] ||
  fail "before show: $(calls ' beforeshow')"
echo "ok the plug-ins after a faulting BeforeShow are still called"
[ "$(calls ' freed')" = "f1.dll freed f2.dll freed f3.dll freed r.dll freed " ] || fail "freed: $(calls ' freed')"
[ "$(tail -1 "$log")" = "r.dll freed" ] || fail "calls after the last library was freed: $(tail -3 "$log")"
echo "ok every library freed at exit"
[ ! -e "$record" ] || fail "tool.dat was started: $(cat "$record")"
echo "ok a before-show .dat file starts nothing"

python3 "$SRC/tests/e2e/commands_movie.py" "$WORK/bad.swf" "exec=vcommand:anything"
pack_program "$WORK/bad.exe" "$WORK/bad.swf" "caption = Plug-in bad list test" \
  "plugin_list.raw = $(python3 -c 'print("0B0A" * 8192)')"
start_engine "$WORK/bad.exe"
main_window >/dev/null
! wintool dialog 0.5 >/dev/null || fail "a message box for a list of separators"
close_engine
echo "ok a list of separators only: nothing loaded, the program runs and ends"
