#!/usr/bin/env bash
# The author's icon and version details: pack build writes them into the
# program's resources, an independent reader (icoutils' wrestool) finds them,
# the program still finds its payload and plays, and its windows carry the
# author's icon. Bad icons, numbers and engines are clear errors that write
# nothing.
source "$VORLANE_SOURCE_DIR/tests/e2e/moviewin_common.bash"
check() { python3 "$src/tests/e2e/pack_resources_check.py" "$@"; }

check icon "$work/author.ico"
movie "$work/movie.swf" --size 200 150 --background 336699
pack author "movie = movie.swf" "caption = Icon test" "rectangular_mode = 1" "icon = author.ico" \
  "version.product_name = Vorlane Test Product" "version.company = Example Authors" \
  "version.description = A test program" "version.file_version = 1.2.3.4" \
  "version.product_version = 2.0" "version.copyright = \"(c) 2026 Example \xC3\xA9\""

listing=$(wrestool -l "$work/author.exe")
grep -q -- "--type=14 --name='MAINICON'" <<< "$listing" || fail "no icon group: $listing"
grep -q -- "--type=16 --name=1" <<< "$listing" || fail "no version resource: $listing"
wrestool -x --type=14 --name=MAINICON -o "$work/back.ico" "$work/author.exe"
check same-icon "$work/author.ico" "$work/back.ico"
wrestool -x --raw --type=16 -o "$work/version.bin" "$work/author.exe"
check version "$work/version.bin" "ProductName=Vorlane Test Product" "CompanyName=Example Authors" \
  "FileDescription=A test program" "FileVersion=1.2.3.4" "ProductVersion=2.0" \
  "LegalCopyright=(c) 2026 Example é" file-version=1.2.3.4 product-version=2.0.0.0
# The payload is found after the rewritten image.
"$native/pack" list "$work/author.exe" | grep -q "^Main Flash Movie	movie.swf	"

# describe gives the icon and the details back, and a rebuild carries them.
"$native/pack" describe "$work/author.exe" -o "$work/described" --engine "$win/engine.exe" 2> /dev/null
check same-icon "$work/author.ico" "$work/described/icon.ico"
grep -qx 'version.product_name = "Vorlane Test Product"' "$work/described/author.settings"
grep -qx 'version.file_version = "1.2.3.4"' "$work/described/author.settings"
"$native/pack" build "$work/described/author.settings" -o "$work/rebuilt.exe" --engine "$win/engine.exe"
wrestool -x --raw --type=16 -o "$work/version2.bin" "$work/rebuilt.exe"
cmp "$work/version.bin" "$work/version2.bin" || fail "the rebuilt version resource differs"
wrestool -x --type=14 --name=MAINICON -o "$work/back2.ico" "$work/rebuilt.exe"
check same-icon "$work/author.ico" "$work/back2.ico"
# A program with the engine's own icon describes no icon.
pack plain "movie = movie.swf"
"$native/pack" describe "$work/plain.exe" -o "$work/plain_described" --engine "$win/engine.exe" 2> /dev/null
! grep -q '^icon' "$work/plain_described/plain.settings" || fail "the engine's icon was described"

# Windows' loader finds the author's images, each at its size.
for want in "16 0 255 0" "32 255 0 0" "48 0 0 255"; do
  read -r size r g b <<< "$want"
  got=$(probe icon-of "$(winpath "$work/author.exe")" "$size")
  [ "$got" = "$r $g $b" ] || fail "icon at $size: $got"
done
start "$work/author.exe"
shot "$work/author.png"
finish

# Bad input: exit 1, the problem named with its line, nothing written.
printf 'not an icon' > "$work/bad.ico"
printf '\0\0\1\0\0\0' > "$work/empty.ico"
python3 -c "import struct,sys; open(sys.argv[1],'wb').write(struct.pack('<HHH',0,1,65535))" "$work/many.ico"
printf 'MZ not a PE image' > "$work/notpe.exe"
bad() {
  local name=$1 message=$2 engine=$3
  shift 3
  printf '%s\n' "movie = movie.swf" "$@" > "$work/$name.settings"
  local code=0
  "$native/pack" build "$work/$name.settings" -o "$work/$name.exe" --engine "$engine" 2> "$work/$name.err" || code=$?
  [ "$code" = 1 ] || fail "$name: exit $code"
  grep -qF -- "$message" "$work/$name.err" || fail "$name: $(cat "$work/$name.err")"
  [ ! -e "$work/$name.exe" ] || fail "$name: a program was written"
}
bad not_ico 'line 2: icon: ' "$win/engine.exe" "icon = bad.ico"
grep -q "is not an .ico file" "$work/not_ico.err" || fail "not_ico: $(cat "$work/not_ico.err")"
bad no_images "holds no images" "$win/engine.exe" "icon = empty.ico"
bad many_images "holds 65535 images; at most 255" "$win/engine.exe" "icon = many.ico"
bad missing_icon "line 2: icon: no such file" "$win/engine.exe" "icon = none.ico"
bad big_number 'line 2: version.file_version: "1.65536" is not a version number' "$win/engine.exe" \
  "version.file_version = 1.65536"
bad unknown_detail 'line 3: unknown version detail "version.colour"' "$win/engine.exe" "icon = author.ico" \
  "version.colour = red"
bad not_pe "is not a PE file" "$work/notpe.exe" "icon = author.ico"
echo "pack resources: ok"
