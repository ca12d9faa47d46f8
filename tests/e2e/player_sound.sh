#!/usr/bin/env bash
# The player's sound output follows the user's sound switch: with the sound
# on, the stand-in's mixed sound reaches the wave output as it is; with the
# sound off (Mute at start), the same block reaches it as silence. The
# stand-in's trace records each block written: its bytes and how many of
# them are not zero.
source "$(dirname "$0")/moviewin_common.bash"

python3 "$src/tests/e2e/player_movie.py" "$work/sound.swf" --sound "sound" "report done"
trace=$work/trace.txt
FLASH_STANDIN_TRACE=$(winpath "$trace")
export FLASH_STANDIN_TRACE

# written CAPTION MUTE: runs the program and prints its WaveOut lines.
written() {
  : > "$trace"
  pack "sound$2" "movie = sound.swf" "caption = $1" "default_mute = $2" "policy_sound = user"
  start "$work/sound$2.exe"
  for _ in $(seq 100); do grep -aq $'^WaveOut\t' "$trace" && break; sleep 0.1; done
  finish
  grep -a $'^WaveOut\t' "$trace" | cut -f2,3 | tr -d '\r' | tr '\t' ' '
}

on=$(written "Sound on" 0)
[ "$on" = "1764 1764" ] || fail "with the sound on the wave output got '$on'"
echo "ok sound on: 1764 bytes (the mix, stereo), all as played"
off=$(written "Sound off" 1)
[ "$off" = "1764 0" ] || fail "with the sound off the wave output got '$off'"
echo "ok sound off: 1764 bytes of silence"
echo "interception sound: ok"
