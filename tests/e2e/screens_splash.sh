#!/usr/bin/env bash
# Splash and credits screens of packed programs, with bitmaps of the test's
# own as items:
#   A. the splash 'run.dll "my logo.bmp" log=...' for 3 seconds: the image is
#      centred at its size, the runner's library gets the screen window and
#      the whole text, the main window answers messages meanwhile, and the
#      main window follows; the credits 'x wide.bmp' (30,000 pixels wide)
#      with a time of -1 end the program without waiting.
#   B. the splash 'x ""' names a missing file: the message, then the program
#      starts; the credits 'logo.bmp' hide the main window and show.
#   C. a splash file that is not a bitmap shows nothing; credits for 10^9
#      seconds end when their window is closed.
source "$VORLANE_SOURCE_DIR/tests/tools/e2e_common.bash" || exit 1

files=$WORK/files
mkdir -p "$files"
bitmap() {  # bitmap OUT WIDTH HEIGHT: a 24-bit bitmap of one colour
  python3 - "$@" <<'PY'
import struct, sys
out, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
row = bytes([0x30, 0x90, 0xF0]) * width
row += b"\0" * (-len(row) % 4)
pixels = row * height
header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
with open(out, "wb") as f:
    f.write(b"BM" + struct.pack("<IHHI", 14 + len(header) + len(pixels), 0, 0, 54) + header + pixels)
PY
}
bitmap "$files/my logo.bmp" 200 100
bitmap "$files/logo.bmp" 120 60
bitmap "$files/wide.bmp" 30000 1
printf 'not a bitmap' > "$files/notbmp.bmp"
cp "$WINBIN/runner_plugin.dll" "$files/run.dll"
log=$WORK/run.log
make_movie "$WORK/movie.swf"
common=("item = | $files/my logo.bmp" "item = | $files/logo.bmp" "item = | $files/wide.bmp"
        "item = | $files/notbmp.bmp" "item = | $files/run.dll")
pack_program "$WORK/a.exe" "$WORK/movie.swf" "caption = Splash A" "${common[@]}" \
  "splash_setting = run.dll \"my logo.bmp\" log=$(winpath "$log")" "splash_duration = 3" \
  "credits_setting = x wide.bmp" "credits_duration = -1"
pack_program "$WORK/b.exe" "$WORK/movie.swf" "caption = Splash B" "${common[@]}" \
  "splash_setting = x \"\"" "splash_duration = 1" "credits_setting = logo.bmp" "credits_duration = 1"
pack_program "$WORK/c.exe" "$WORK/movie.swf" "caption = Splash C" "${common[@]}" \
  "splash_setting = x notbmp.bmp" "splash_duration = 1" "credits_setting = x logo.bmp" \
  "credits_duration = 1000000000"

screen_class=OVK_SPLASHWINDOW
start_engine "$WORK/a.exe"
line=$(wintool wait "$screen_class" 30 | tr -d '\r') || fail "no splash screen"
[ "$(field rect "$line")" = "412,334,612,434" ] || fail "splash not centred at the image's size: $line"
# The screen's centre shows the bitmap's colour once it is drawn.
seen=
for _ in $(seq 20); do
  DISPLAY=":$(head -1 "$VORLANE_WINTEST/display")" import -window root "$WORK/splash.png" 2>/dev/null || true
  pixel=$(convert "$WORK/splash.png" -format '%[pixel:p{512,384}]' info: 2>/dev/null || true)
  if [ "$pixel" = "srgb(240,144,48)" ]; then seen=1; break; fi
  sleep 0.1
done
[ -n "$seen" ] || fail "the splash bitmap is not on the screen (centre $pixel)"
wintool send "V_AXEngine main" 0 >/dev/null || fail "the main window did not answer during the splash"
wintool windows "V_AXEngine main" | grep -q 'visible=1' && fail "the main window showed during the splash"
main_window >/dev/null
wintool windows "$screen_class" | grep -q . && fail "the splash screen is still there"
logw=$(winpath "$log")
expected="run.dll run window \"my logo.bmp\" log=$logw
run.dll double zero
run.dll freed"
[ "$(tr -d '\r' < "$log")" = "$expected" ] || fail "program runner: $(cat "$log")"
echo "ok splash shown centred while the main window answers, the runner got the screen window"
close_engine
echo "ok credits of a 30,000-pixel image with a time of -1 end the program"

start_engine "$WORK/b.exe"
box=$(wintool dialog 30 | tr -d '\r') || fail "no missing-image message"
grep -qx 'caption=Splash Screen Error' <<<"$box" || fail "message: $box"
grep -q '^text=Splash Screen Image .*\\"" not found!$' <<<"$box" || fail "message: $box"
wintool press OK 5 >/dev/null || fail "could not answer the message"
main_window >/dev/null
wintool close "V_AXEngine main" || fail "no main window to close"
line=$(wintool wait "$screen_class" 30 | tr -d '\r') || fail "no credits screen"
[ "$(field rect "$line")" = "452,354,572,414" ] || fail "credits not centred at the image's size: $line"
wintool windows "V_AXEngine main" | grep -q 'visible=1' && fail "the main window is visible during the credits"
finish_engine
echo "ok a missing splash image: the message; credits hide the main window and show"

start_engine "$WORK/c.exe"
main_window >/dev/null
wintool close "V_AXEngine main" || fail "no main window to close"
wintool wait "$screen_class" 30 >/dev/null || fail "no credits screen"
wintool close "$screen_class" || fail "could not close the credits screen"
finish_engine
echo "ok a splash file that is no bitmap shows nothing; endless credits end with their window"
