#!/usr/bin/env bash
# Bad input never crashes the engine: a zero-length movie, a movie that is
# not a movie, a damaged compressed movie, a movie newer than the player,
# and absurd settings (negative sizes, huge percentages and offsets, unknown
# alignment codes). Each run ends with status 0.
source "$VORLANE_SOURCE_DIR/tests/tools/e2e_common.bash" || exit 1

# run_case NAME MOVIE EXPECT [settings...]: EXPECT is "window" (the main
# window shows and is closed) or "dialog:TEXT" (a message box with TEXT is
# answered, and the program ends by itself) or "dialog+window:TEXT" (the
# box is answered, then the main window shows and is closed).
run_case() {
  local name=$1 movie=$2 expect=$3; shift 3
  pack_program "$WORK/$name.exe" "$movie" "$@"
  start_engine "$WORK/$name.exe"
  case "$expect" in
    window)
      local line; line=$(main_window)
      close_engine
      echo "ok $name: $(field rect "$line")"
      ;;
    dialog*)
      local seen; seen=$(wintool dialog 30) || fail "$name: no message box"
      grep -qF -- "${expect#*:}" <<<"$seen" || fail "$name: message box says $seen"
      wintool press OK || fail "$name: no OK button"
      if [ "${expect%%:*}" = "dialog+window" ]; then
        main_window >/dev/null
        close_engine
      else
        finish_engine
      fi
      echo "ok $name: message box ${expect#*:}"
      ;;
  esac
}

: > "$WORK/empty.swf"
printf '<html><body>not a movie</body></html>' > "$WORK/page.swf"
make_movie "$WORK/good.swf"
# "CWS" with a body that is no zlib stream.
{ printf 'CWS\x06\x40\x00\x00\x00'; head -c 64 /dev/urandom; } > "$WORK/damaged.swf"
make_movie "$WORK/future.swf" --version 200

run_case zero-length "$WORK/empty.swf" window
run_case not-a-movie "$WORK/page.swf" window
run_case damaged-compressed "$WORK/damaged.swf" window
run_case newer-than-player "$WORK/future.swf" "dialog:200"
run_case negative-size "$WORK/good.swf" window "custom_window_size = true" "window_width = -50" "window_height = -10"
run_case huge-percent "$WORK/good.swf" window "custom_window_size = true" "size_in_percent = 1" \
  "window_width = 2147483647" "window_height = 2147483647"
run_case unknown-alignment "$WORK/good.swf" window "horizontal_placement = 99" "vertical_placement = -7" \
  "horizontal_position = 2147483647" "vertical_position = -2147483648"
run_case monitor-number "$WORK/good.swf" "dialog+window:Monitor No. 2147483647 not found!" "monitor_number = 2147483647"
echo "all bad-input cases ended with status 0"
