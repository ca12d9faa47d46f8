# Shared by the window behaviour end-to-end tests (sourced, not a test
# itself): the movie-window helpers, plus the stand-in's trace, from which
# the tests read what the engine wrote into the movie's variables.
source "$(dirname "${BASH_SOURCE[0]}")/moviewin_common.bash"

trace=$work/trace.txt
FLASH_STANDIN_TRACE=$(winpath "$trace")
export FLASH_STANDIN_TRACE

# window_movie OUT [options] ACTION... : tests/e2e/window_movie.py
window_movie() { python3 "$src/tests/e2e/window_movie.py" "$@"; }
lines() { tr -d '\r' < "$trace"; }
# traced NAME: the last value the engine wrote into the movie variable NAME.
traced() { lines | awk -F'\t' -v n="$1" '$1 == "SetVariable" && $2 == n { v = $3 } END { print v }'; }
# wait_traced NAME: until the engine wrote NAME (15 seconds at most).
wait_traced() {
  local i
  for i in $(seq 150); do [ -n "$(traced "$1")" ] && return 0; sleep 0.1; done
  fail "the movie never got $1"
}
