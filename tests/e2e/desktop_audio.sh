#!/usr/bin/env bash
# Background audio seen through Wine's own trace of the media control
# interface, with the null sound device: a short WAV item with the loop
# switch on and a play count of 3 is played three times, each play reported
# finished, and then the device is closed while the program runs on. A
# program without the item never opens a device; an item that is not audio,
# an empty one and a MIDI file (this machine has no MIDI output) leave the
# program running silent, with no message box.
source "$VORLANE_SOURCE_DIR/tests/tools/e2e_common.bash" || exit 1

python3 - "$WORK/music.wav" <<'PY'
import struct, sys
n = 1600  # 0.2 s of 8 kHz 8-bit mono
data = bytes(0x90 if (i // 20) % 2 else 0x70 for i in range(n))
head = b"RIFF" + struct.pack("<I", 36 + n) + b"WAVEfmt " + struct.pack("<IHHIIHH", 16, 1, 1, 8000, 8000, 1, 8)
open(sys.argv[1], "wb").write(head + b"data" + struct.pack("<I", n) + data)
PY
head -c 400 /dev/urandom > "$WORK/noise.wav"
: > "$WORK/empty.wav"
printf 'MThd\0\0\0\6\0\0\0\1\0\140MTrk\0\0\0\4\0\377\57\0' > "$WORK/song.mid"
make_movie "$WORK/movie.swf"
common=("caption = Audio test" "rectangular_mode = true" "audio_replay = 1" "audio_play_count = 3")

trace=$WORK/mci.txt
# run_traced EXE: starts it with the MCI trace on and waits for its window.
run_traced() {
  : > "$trace"
  WINEDEBUG=trace+mci "$RUN" "$1" </dev/null >/dev/null 2>"$trace" &
  ENGINE_PID=$!
  main_window >/dev/null
}
count() { grep -c "$1" "$trace" || true; }

pack_program "$WORK/audio.exe" "$WORK/movie.swf" "${common[@]}" "item = The Audio File | $WORK/music.wav"
run_traced "$WORK/audio.exe"
for _ in $(seq 200); do grep -q "MCI_CLOSE" "$trace" && break; sleep 0.1; done
grep -q "MCI_CLOSE" "$trace" || fail "the device was not closed: $(grep -c MCI_PLAY "$trace") plays"
wintool wait "V_AXEngine main" 1 </dev/null >/dev/null || fail "the program did not run on"
close_engine
plays=$(count "mciSendCommandA (.*MCI_PLAY, ")
# mciDriverNotify (window, device, MCI_NOTIFY_SUCCESSFUL)
ends=$(grep -c "mciDriverNotify (.*, 0001)" "$trace" || true)
[ "$plays" -eq 3 ] || fail "$plays plays, wanted 3"
[ "$ends" -eq 3 ] || fail "$ends plays reported finished, wanted 3"
# The close comes after the last play.
[ "$(grep 'mciSendCommandA' "$trace" | grep -o 'MCI_PLAY\|MCI_CLOSE' | tail -1)" = MCI_CLOSE ] || fail "a play after the close"
echo "ok three plays, three ends, then the device closed"

pack_program "$WORK/silent.exe" "$WORK/movie.swf" "${common[@]}"
run_traced "$WORK/silent.exe"
close_engine
[ "$(count 'mciSendCommandA (.*MCI_OPEN')" -eq 0 ] || fail "a program without audio opened a device"
echo "ok no audio item, no device"

for item in noise.wav empty.wav song.mid; do
  pack_program "$WORK/bad.exe" "$WORK/movie.swf" "${common[@]}" "item = The Audio File | $WORK/$item"
  run_traced "$WORK/bad.exe"
  if wintool dialog 1 </dev/null >/dev/null 2>&1; then fail "$item: a message box"; fi
  close_engine
  [ "$(count 'mciSendCommandA (.*MCI_PLAY, ')" -eq 0 ] || fail "$item was played"
  echo "ok $item: silent, no message box, the program ran and ended"
done
