#!/usr/bin/env bash
# One real display-mode change: plain Xvfb offers a single mode, a Wine
# virtual desktop offers many, so the full-screen test that switches to
# 640 x 480 and back runs inside one, in a prefix of its own so the mode
# change touches no other test.
source "$VORLANE_SOURCE_DIR/tests/e2e/shaped_common.bash" || exit 1
shaped_env

report=$WORK/display_mode.xml
rm -f "$report"
VORLANE_VIRTUAL_DESKTOP=1 timeout 120 "$RUN" explorer /desktop=vorlanemodes,1024x768 "$WINBIN/win_tests.exe" \
  --gtest_filter='FullScreenTest.RealModeChangeInsideAVirtualDesktop' --gtest_output="xml:Z:$report" || true
[ -s "$report" ] || fail "no test report: the test program did not run"
grep -q 'tests="1" failures="0" disabled="0" skipped="0" errors="0"' "$report" || {
  cat "$report" >&2
  fail "the mode change test failed or was skipped"
}
grep -q 'name="RealModeChangeInsideAVirtualDesktop"[^>]*result="completed"' "$report" || fail "test not completed"
echo "display mode changed to 640x480 and restored inside a virtual desktop"
