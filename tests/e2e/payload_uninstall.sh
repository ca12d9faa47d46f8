#!/usr/bin/env bash
# The uninstaller mode of the engine, checked in the prefix's files, INI files
# and registry: answering No removes nothing; answering Yes walks the list
# from its last line to its first, shows the success box, and the clean-up
# batch file then deletes the executable (in a folder whose name holds
# spaces, "&", "%", "^" and parentheses) and itself. Texts and button
# captions come from the registry when stored there.
source "$VORLANE_SOURCE_DIR/tests/tools/e2e_common.bash" || exit 1

reg() { "$RUN" reg "$@" </dev/null >/dev/null 2>&1; }
unreg() { reg delete "$@" /f || true; }
key='HKCU\Software\VorlaneItemsE2E'
texts='HKCU\Software\Talvenor\show'
cleanup() { unreg "$key"; unreg "$texts"; end_leftover_engine; }
trap cleanup EXIT

install="$WORK/My Show & (1) 100% ^x"
install_tree() {
  rm -rf "$install"
  mkdir -p "$install/data"
  cp "$WINBIN/engine.exe" "$install/show.exe"
  printf 'a' > "$install/data/a.txt"
  printf 'k' > "$install/keep.txt"
  printf '[Main]\r\nCount=5\r\nOther=7\r\n' > "$install/x.ini"
  unreg "$key"
  reg add "$key\\Foo" /v Bar /d 1 /f
  reg add "$key\\Foo" /v Baz /d 2 /f
  reg add "$key\\Gone\\Deeper" /v V /d 3 /f
  {
    printf 'D:%s\r\n' "$(winpath "$install/data")"
    printf 'F:%s\r\n' "$(winpath "$install/data/a.txt")"
    printf 'I:%s|Main|Count\r\n' "$(winpath "$install/x.ini")"
    printf 'R:HKEY_CURRENT_USER/Software/VorlaneItemsE2E/Foo|Bar\r\n'
    printf 'r:hkey_current_user/Software/VorlaneItemsE2E/Gone\r\n'
    printf 'R:HKLM/Software/VorlaneItemsE2E/Foo\r\n'
  } > "$WORK/uninstall.log"
}

ini() { tr -d '\r' < "$install/x.ini"; }

nothing_removed() {
  [ -f "$install/data/a.txt" ] || fail "$1: a.txt removed"
  ini | grep -qx 'Count=5' || fail "$1: INI changed"
  reg query "$key\\Foo" /v Bar || fail "$1: value Bar removed"
  reg query "$key\\Gone\\Deeper" || fail "$1: key Gone removed"
  [ -f "$install/show.exe" ] || fail "$1: executable removed"
  ! ls "$install"/VSS*.bat >/dev/null 2>&1 || fail "$1: a batch file was written"
}

# No: nothing happens.
install_tree
unreg "$texts"
start_engine "$install/show.exe" /UNINSTALL "$(winpath "$WORK/uninstall.log")"
box=$(wintool dialog 30 | tr -d "\r") && [ -n "$box" ] || fail "no confirmation box"
grep -qxF 'caption=Uninstall Confirmation' <<<"$box" || fail "confirmation caption: $box"
grep -qxF 'text=Are you sure you want to remove %2 from your machine?' <<<"$box" || fail "confirmation text: $box"
grep -qxF 'button=&Yes' <<<"$box" && grep -qxF 'button=&No' <<<"$box" || fail "confirmation buttons: $box"
wintool press No 10 </dev/null >/dev/null 2>&1 || fail "no No button"
finish_engine
nothing_removed "No"
echo "ok answering No removes nothing"

# Yes, with texts stored by the installer.
reg add "$texts" /v lblUninstallConfirmationYes /d '&Ja' /f
reg add "$texts" /v lblUninstallSuccessInfo /d 'All gone' /f
start_engine "$install/show.exe" /uninstall "$(winpath "$WORK/uninstall.log")"
box=$(wintool dialog 30 | tr -d "\r") && [ -n "$box" ] || fail "no confirmation box"
grep -qxF 'button=&Ja' <<<"$box" || fail "stored Yes caption: $box"
wintool press Ja 10 </dev/null >/dev/null 2>&1 || fail "no Ja button"
for _ in $(seq 100); do
  box=$(wintool dialog 1 | tr -d "\r") && [ -n "$box" ] && grep -qxF 'caption=Uninstall Complete' <<<"$box" && break
done
grep -qxF 'text=All gone' <<<"$box" || fail "success box: $box"
grep -qxF 'button=&OK' <<<"$box" || fail "success button: $box"
batch=$(ls "$install"/VSS*.bat 2>/dev/null | head -1)
[ -n "$batch" ] || fail "no clean-up batch file: $(ls "$install")"
[ "$(head -c 4 "$batch" | od -An -c | tr -d ' ')" = ':f\r\n' ] || fail "batch file text: $(cat -A "$batch")"
wintool press OK 10 </dev/null >/dev/null 2>&1 || fail "no OK button"
finish_engine
[ ! -e "$install/data" ] || fail "folder not removed (file first, then folder)"
ini | grep -qx 'Count=' || fail "INI key not emptied: $(ini)"
ini | grep -qx 'Other=7' || fail "other INI key touched"
! reg query "$key\\Foo" /v Bar || fail "value Bar still there"
reg query "$key\\Foo" /v Baz || fail "value Baz removed"
! reg query "$key\\Gone" || fail "key Gone still there"
[ -f "$install/keep.txt" ] || fail "keep.txt removed"
for _ in $(seq 200); do [ -e "$install/show.exe" ] || [ -e "$batch" ] || break; sleep 0.1; done
[ ! -e "$install/show.exe" ] || fail "the batch file did not delete the executable"
[ ! -e "$batch" ] || fail "the batch file did not delete itself"
pending=$("$RUN" reg query 'HKLM\System\CurrentControlSet\Control\Session Manager' /v PendingFileRenameOperations 2>/dev/null | tr -d '\r' || true)
grep -qF "$(basename "$install")" <<<"$pending" || fail "folder not scheduled for removal at restart: $pending"
unreg 'HKLM\System\CurrentControlSet\Control\Session Manager' /v PendingFileRenameOperations
echo "ok answering Yes removes the entries, the executable and the batch file"
