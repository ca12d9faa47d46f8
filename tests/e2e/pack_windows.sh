#!/usr/bin/env bash
# The Windows packer (pack.exe under Wine) packs the demo with the real
# engine; the native packer reads the result the same way, and pack.exe
# extracts the movie back byte for byte.
set -euo pipefail
src=$VORLANE_SOURCE_DIR win=$VORLANE_WIN_BIN native=$VORLANE_NATIVE_BIN work=$VORLANE_WORK
run() { "$src/tests/support/wine-run" "$@"; }
winpath() { run winepath -w "$1" 2>/dev/null; }
rm -rf "$work"; mkdir -p "$work/back"

run "$win/pack.exe" build "$(winpath "$src/examples/demo.settings")" -o "$(winpath "$work/demo.exe")" \
  --engine "$(winpath "$win/engine.exe")"
cmp -n "$(stat -c %s "$win/engine.exe")" "$win/engine.exe" "$work/demo.exe"

run "$win/pack.exe" list "$(winpath "$work/demo.exe")" | tr -d '\r' > "$work/list_win.txt"
"$native/pack" list "$work/demo.exe" > "$work/list_native.txt"
diff "$work/list_win.txt" "$work/list_native.txt"
grep -q "^Main Flash Movie	demo.swf	$(stat -c %s "$src/examples/demo.swf")	" "$work/list_win.txt"

run "$win/pack.exe" extract "$(winpath "$work/demo.exe")" "$(winpath "$work/back")" > /dev/null
cmp "$src/examples/demo.swf" "$work/back/demo.swf"
[ "$(stat -c %Y "$src/examples/demo.swf")" = "$(stat -c %Y "$work/back/demo.swf")" ]

[ "$(run "$win/pack.exe" password secret | tr -d '\r')" = "211355637" ]

# A bad description: exit 1, the line named, nothing written.
printf 'movie = %s\ncaptoin = x\n' "$(winpath "$src/examples/demo.swf")" > "$work/bad.settings"
set +e
run "$win/pack.exe" build "$(winpath "$work/bad.settings")" -o "$(winpath "$work/bad.exe")" \
  --engine "$(winpath "$win/engine.exe")" 2> "$work/bad.err"
code=$?
set -e
[ "$code" = 1 ]
grep -q 'line 2: unknown field "captoin"' "$work/bad.err"
[ ! -e "$work/bad.exe" ]
echo "pack.exe: ok"
