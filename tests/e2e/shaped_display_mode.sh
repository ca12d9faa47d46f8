#!/usr/bin/env bash
# One real display-mode change: plain Xvfb offers a single mode, a Wine
# virtual desktop offers many, so the full-screen test that switches to
# 640 x 480 and back runs inside one.
set -euo pipefail
: "${VORLANE_SOURCE_DIR:?}" "${VORLANE_WIN_BIN:?}" "${VORLANE_WINTEST:?}" "${VORLANE_WORK:?}"
mkdir -p "$VORLANE_WORK"
report=$VORLANE_WORK/display_mode.xml
rm -f "$report"
export VORLANE_WINTEST
tests=$VORLANE_WIN_BIN/win_tests.exe
VORLANE_VIRTUAL_DESKTOP=1 timeout 120 "$VORLANE_SOURCE_DIR/tests/support/wine-run" explorer \
  /desktop=vorlanemodes,1024x768 "$tests" \
  --gtest_filter='FullScreenTest.RealModeChangeInsideAVirtualDesktop' \
  --gtest_output="xml:Z:$report" || true
[ -s "$report" ] || { echo "no test report: the test program did not run" >&2; exit 1; }
grep -q 'tests="1" failures="0" disabled="0" skipped="0" errors="0"' "$report" || {
  echo "the mode change test failed or was skipped:" >&2
  cat "$report" >&2
  exit 1
}
grep -q 'name="RealModeChangeInsideAVirtualDesktop"[^>]*result="completed"' "$report"
echo "display mode changed to 640x480 and restored inside a virtual desktop"
