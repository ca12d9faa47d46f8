#!/usr/bin/env bash
# The password prompt of a protected program: the dialog shows the
# settings' caption and prompt; three wrong passwords show the wrong-password
# message three times and end the program without a main window; the right
# password with blanks around it is accepted; Enter in the input box accepts
# like OK, and an empty text has a number of its own; of a 100,000-character
# text only the first 1,024 characters count; with protection off no
# dialog shows.
source "$VORLANE_SOURCE_DIR/tests/tools/e2e_common.bash" || exit 1

make_movie "$WORK/movie.swf"
protected() {
  local out=$1 password=$2
  pack_program "$out" "$WORK/movie.swf" "caption = Password test" "password_required = true" \
    "password_number = $("$PACK" password "$password")" "password_caption = Secret movie" \
    "password_prompt = Type the word" "wrong_password_message = Nope"
}
protected "$WORK/secret.exe" secret
protected "$WORK/empty.exe" ""
protected "$WORK/long.exe" "$(printf 'a%.0s' $(seq 1024))"

# dialog_with CAPTION: waits for a dialog of that caption and prints its texts.
dialog_with() {
  local box
  for _ in $(seq 100); do
    box=$(wintool dialog 1 | tr -d "\r" || true)
    if grep -qx "caption=$1" <<<"$box"; then echo "$box"; return 0; fi
    sleep 0.1
  done
  return 1
}
no_main_window() {
  ! wintool windows "V_AXEngine main" | grep -q 'visible=1' || fail "a main window is visible before the password"
}
# prompt: waits for the password dialog and checks its texts.
prompt() {
  local box
  box=$(dialog_with "Secret movie") || fail "no password dialog"
  grep -qx 'text=Type the word' <<<"$box" ||
    fail "password dialog: $(tr "\n" "/" <<<"$box")"
  no_main_window
}
answer_wrong() {
  local box
  box=$(dialog_with Error) || fail "no wrong-password message"
  grep -qx 'text=Nope' <<<"$box" || fail "message: $box"
  wintool press OK 5 >/dev/null || fail "could not answer the message"
}

start_engine "$WORK/secret.exe"
for attempt in 1 2 3; do
  prompt
  wintool settext 101 "wrong $attempt" >/dev/null || fail "no input box"
  wintool press OK 5 >/dev/null || fail "no OK button"
  answer_wrong
done
for _ in $(seq 100); do kill -0 "$ENGINE_PID" 2>/dev/null || break; sleep 0.1; done
kill -0 "$ENGINE_PID" 2>/dev/null && fail "the program did not end after three wrong passwords"
finish_engine
echo "ok three wrong passwords: three messages, then the program ends without a main window"

start_engine "$WORK/secret.exe"
prompt
wintool settext 101 "  secret  " >/dev/null || fail "no input box"
wintool press OK 5 >/dev/null || fail "no OK button"
main_window >/dev/null
! wintool dialog 0.3 >/dev/null || fail "a message after the right password"
close_engine
echo "ok the right password with blanks around it is accepted"

start_engine "$WORK/empty.exe"
prompt
wintool settext 101 "   " >/dev/null || fail "no input box"
wintool enter 101 >/dev/null || fail "no input box for Enter"
main_window >/dev/null
close_engine
echo "ok Enter accepts; an empty text has a number"

start_engine "$WORK/long.exe"
prompt
wintool settext 101 a 100000 >/dev/null || fail "no input box"
wintool press OK 5 >/dev/null || fail "no OK button"
main_window >/dev/null
close_engine
echo "ok of 100,000 characters the first 1,024 count"

# Protection off: the same settings without the switch show no dialog; the main window comes at once.
pack_program "$WORK/open.exe" "$WORK/movie.swf" "caption = Password test" "password_required = false" \
  "password_number = $("$PACK" password secret)" "password_caption = Secret movie" \
  "password_prompt = Type the word" "wrong_password_message = Nope"
start_engine "$WORK/open.exe"
main_window >/dev/null
! wintool dialog 0.5 >/dev/null || fail "a dialog though protection is off"
close_engine
echo "ok protection off shows no dialog"
