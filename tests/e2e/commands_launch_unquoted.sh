#!/usr/bin/env bash
# "exec" of unquoted program paths with blanks, as authors write them, seen
# from outside a packed program: the text is read as the system reads a
# command line. A program of ours in "C:\Program Files\Vorlane Test Tool\"
# starts and gets its arguments; where the leading words already name a
# program ("C:\Program Files\Vorlane Other.exe" beside the folder "Vorlane
# Other Tool"), that one starts with the rest as its arguments; a path that
# names nothing starts nothing; and the quoted form still picks the longer name.
source "$VORLANE_SOURCE_DIR/tests/tools/e2e_common.bash" || exit 1

programs="$VORLANE_WINTEST/prefix/drive_c/Program Files"
cleanup() {
  rm -rf "$programs/Vorlane Test Tool" "$programs/Vorlane Other Tool" "$programs/Vorlane Other.exe"
  end_leftover_engine
}
trap cleanup EXIT
mkdir -p "$programs/Vorlane Test Tool" "$programs/Vorlane Other Tool"
cp "$WINBIN/record_program.exe" "$programs/Vorlane Test Tool/tool.exe"
cp "$WINBIN/record_program.exe" "$programs/Vorlane Other Tool/viewer.exe"
cp "$WINBIN/record_program.exe" "$programs/Vorlane Other.exe"
record=$WORK/started.log

python3 "$SRC/tests/e2e/commands_movie.py" "$WORK/launch.swf" --quit-at 36 \
  'exec=C:\Program Files\Vorlane Test Tool\tool.exe one "two words"' \
  'exec=C:\Program Files\Vorlane Other Tool\viewer.exe unquoted' \
  'exec="C:\Program Files\Vorlane Other Tool\viewer.exe" quoted' \
  'exec=C:\Program Files\Vorlane Missing Tool\tool.exe missing' \
  'exec=C:\Program Files\Vorlane Test Tool\' \
  'exec=   ' 'exec=""'
pack_program "$WORK/launch.exe" "$WORK/launch.swf" "caption = Launch test" "loop = false"

VORLANE_TEST_RECORD=$(winpath "$record") start_engine "$WORK/launch.exe"
main_window >/dev/null
# The movie quits by itself once its commands ran; every start happened before.
for _ in $(seq 300); do kill -0 "$ENGINE_PID" 2>/dev/null || break; sleep 0.1; done
kill -0 "$ENGINE_PID" 2>/dev/null && fail "the program did not end after quit"
finish_engine
for _ in $(seq 100); do [ "$(wc -l < "$record" 2>/dev/null || echo 0)" -ge 3 ] && break; sleep 0.1; done

expected='started one "two words"
started Tool\viewer.exe unquoted
started quoted'
actual=$(tr -d '\r' < "$record" | sort)
[ "$actual" = "$(sort <<<"$expected")" ] || fail "started programs recorded:
$actual"
echo "ok an unquoted path with blanks starts the program with its arguments"
echo "ok leading words that name another program start that one; quoted, the longer name"
echo "ok a path naming nothing, a folder, blanks or empty quotes start nothing"
