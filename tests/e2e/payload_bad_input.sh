#!/usr/bin/env bash
# Bad input, seen from outside: a packed item whose data is damaged mid-way
# stops start-up with the reader's message and leaves no partial file (what
# was extracted before goes at exit); a temporary folder that cannot take the
# working folder gives "Can't create dir " and its path, and nothing is left.
# Also the wait window of a packed program: its caption and size.
source "$VORLANE_SOURCE_DIR/tests/tools/e2e_common.bash" || exit 1

temp=$WORK/temp
mkdir -p "$temp" "$WORK/files"
printf 'first' > "$WORK/files/first.txt"
head -c 60000 /dev/urandom > "$WORK/files/big.bin"
make_movie "$WORK/movie.swf"

quiet() { "$@" </dev/null >/dev/null 2>&1; }
start_in() {
  local tmp=$1 exe=$2
  "$RUN" cmd /c "set TMP=$tmp&& set TEMP=$tmp&& $(winpath "$exe")" </dev/null >/dev/null 2>&1 &
  ENGINE_PID=$!
}
message_box() { wintool dialog 30 </dev/null 2>/dev/null | tr -d '\r'; }
finish() {
  quiet wintool press OK 10 || fail "no OK button"
  quiet wintool wait "V_AXEngine main" 10 || true
  quiet wintool close "V_AXEngine main" || true
  finish_engine
}

# Damaged data in the middle of the big item (the last one written).
pack_program "$WORK/damaged.exe" "$WORK/movie.swf" "caption = Items damaged test" \
  "item = d | $WORK/files/first.txt" "item = d | $WORK/files/big.bin"
size=$(stat -c %s "$WORK/damaged.exe")
printf '\xde\xad\xbe\xef%.0s' $(seq 16) | dd of="$WORK/damaged.exe" bs=1 seek=$((size - 220 - 30000)) conv=notrunc status=none
start_in "$(winpath "$temp")" "$WORK/damaged.exe"
box=$(message_box)
grep -qE '^text=(Decompression error|Extract error on )' <<<"$box" || fail "reader's message: $box"
[ "$(cat "$temp/Vrl_Rt/d/first.txt")" = first ] || fail "first item missing: $(find "$temp")"
[ ! -e "$temp/Vrl_Rt/d/big.bin" ] || fail "partial file left"
finish
[ ! -e "$temp/Vrl_Rt" ] || fail "left after exit: $(find "$temp")"
echo "ok damaged item"

# A temporary folder that does not exist.
pack_program "$WORK/plain.exe" "$WORK/movie.swf" "caption = Items temp test" "item = d | $WORK/files/first.txt"
missing="$(winpath "$WORK")\\no\\such"
start_in "$missing" "$WORK/plain.exe"
box=$(message_box)
grep -qxF "text=Can't create dir $missing\\Vrl_Rt" <<<"$box" || fail "message: $box"
finish
[ ! -e "$WORK/no" ] || fail "something was created"
echo "ok unusable temporary folder"

# The wait window while the payload is extracted. It stays up only for a
# program under 20,000,000 bytes, which the engine with its debugging
# information may not be: the program is packed from the engine without it.
i686-w64-mingw32-strip -o "$WORK/engine.exe" "$WINBIN/engine.exe" || fail "strip engine"
ENGINE=$WORK/engine.exe pack_program "$WORK/wait.exe" "$WORK/movie.swf" "caption = Items wait test" "show_wait_window = 1" \
  "wait_window_message = Unpacking" "item = d | $WORK/files/first.txt"
start_in "$(winpath "$temp")" "$WORK/wait.exe"
line=$(wintool wait TfrmWait 30 </dev/null 2>/dev/null | tr -d '\r') || fail "no wait window"
grep -qF 'title="Items wait test"' <<<"$line" || fail "wait window caption: $line"
client=$(sed -E 's/.* client=([^ ]*).*/\1/' <<<"$line")
IFS=, read -r left top right bottom <<<"$client"
[ $((right - left)) -eq 277 ] && [ $((bottom - top)) -eq 57 ] || fail "wait window client area: $client"
quiet wintool wait "V_AXEngine main" 30 || fail "no main window after the wait window"
quiet wintool wait-gone TfrmWait 10 || fail "wait window still there"
quiet wintool close "V_AXEngine main" || fail "no main window to close"
finish_engine
echo "ok wait window"
