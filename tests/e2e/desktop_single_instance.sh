#!/usr/bin/env bash
# The single-instance rule between processes: with the switch on, a second
# start of the same program ends by itself while the first runs, shows no
# window and creates no working folder, also with "/C"; with the switch off
# two copies run side by side; programs with different identifiers never
# block each other. Each copy gets a temporary folder of its own.
source "$VORLANE_SOURCE_DIR/tests/tools/e2e_common.bash" || exit 1

make_movie "$WORK/movie.swf"
common=("rectangular_mode = true" "application_id = Vorlane single instance test")
pack_program "$WORK/single.exe" "$WORK/movie.swf" "${common[@]}" "caption = Single" "single_instance = 1"
pack_program "$WORK/multi.exe" "$WORK/movie.swf" "${common[@]}" "caption = Multi" "single_instance = 0"
pack_program "$WORK/another.exe" "$WORK/movie.swf" "caption = Another" "rectangular_mode = true" \
  "single_instance = 1" "application_id = Vorlane another program"

# start_in TEMP PROGRAM [args]: the program with TMP and TEMP at TEMP; PID in STARTED.
start_in() {
  local temp=$1 program=$2; shift 2
  mkdir -p "$temp"
  "$RUN" cmd /c "set TMP=$(winpath "$temp")&& set TEMP=$(winpath "$temp")&& $(winpath "$program") $*" \
    </dev/null >/dev/null 2>&1 &
  STARTED=$!
}
# ends_by_itself PID: true when the process ends within a generous bound.
ends_by_itself() { for _ in $(seq 200); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done; return 1; }
windows_titled() { wintool windows "V_AXEngine main" </dev/null | tr -d '\r' | grep "title=\"$1\"" | grep -c "visible=1" || true; }
wait_for_titled() { for _ in $(seq 300); do [ "$(windows_titled "$1")" -ge "$2" ] && return 0; sleep 0.1; done; return 1; }
close_all() { while wintool close "V_AXEngine main" </dev/null >/dev/null 2>&1; do sleep 0.3; done; }
trap 'close_all; end_leftover_engine' EXIT

start_in "$WORK/t1" "$WORK/single.exe"
first=$STARTED
wait_for_titled Single 1 || fail "the first copy shows no window"
for args in "" "/C"; do
  rm -rf "$WORK/t2"
  start_in "$WORK/t2" "$WORK/single.exe" $args
  ends_by_itself "$STARTED" || fail "a second copy ($args) did not end"
  [ -z "$(ls -A "$WORK/t2")" ] || fail "the second copy ($args) made $(ls -A "$WORK/t2")"
  [ "$(windows_titled Single)" -eq 1 ] || fail "a second window appeared ($args)"
  echo "ok a second copy ${args:+with $args }ends at once, without a working folder"
done

start_in "$WORK/t3" "$WORK/another.exe"
wait_for_titled Another 1 || fail "a program with another identifier was blocked"
echo "ok another identifier runs beside it"
close_all
ends_by_itself "$first" || fail "the first copy did not end"

start_in "$WORK/t4" "$WORK/multi.exe"
one=$STARTED
start_in "$WORK/t5" "$WORK/multi.exe"
two=$STARTED
wait_for_titled Multi 2 || fail "with the switch off two copies do not run side by side"
[ -d "$WORK/t4/Vrl_Rt" ] && [ -d "$WORK/t5/Vrl_Rt" ] || fail "each copy has its working folder"
echo "ok with the switch off two copies run side by side"
close_all
ends_by_itself "$one" && ends_by_itself "$two" || fail "the two copies did not end"
