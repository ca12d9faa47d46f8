#!/usr/bin/env bash
# The plug-in kit's example: examples/plugin/clock.settings packed (its
# library taken from this build) and run; the movie's first frame asks the
# clock plug-in for the time, which then is the main window's title.
source "$VORLANE_SOURCE_DIR/tests/tools/e2e_common.bash" || exit 1

example=$SRC/examples/plugin
description=$WORK/clock.settings
sed -e "s#^movie = .*#movie = $example/clock.swf#" \
    -e "s#^item = | .*clock_plugin.dll\$#item = | $WINBIN/clock_plugin.dll#" "$example/clock.settings" > "$description"
grep -qF "item = | $WINBIN/clock_plugin.dll" "$description" || fail "the example's item line changed: $(grep item "$description")"
"$PACK" build "$description" -o "$WORK/clock.exe" --engine "$WINBIN/engine.exe" >/dev/null || fail "pack build"

start_engine "$WORK/clock.exe"
main_window >/dev/null
title=
for _ in $(seq 100); do
  title=$(field title "$(wintool windows "V_AXEngine main")" | tr -d '"')
  [[ $title =~ ^[0-9]{2}:[0-9]{2}:[0-9]{2}$ ]] && break
  sleep 0.1
done
[[ $title =~ ^[0-9]{2}:[0-9]{2}:[0-9]{2}$ ]] || fail "the title is '$title', not the time"
close_engine
echo "ok the example plug-in put the time into the title"

# The example also adds "clock.txt" through the engine callback's in-memory
# files (selector 101): a movie asking for the time and then loading that
# file gets the time the plug-in wrote.
trace=$WORK/trace.txt
: > "$trace"
python3 "$SRC/tests/e2e/player_movie.py" "$WORK/load.swf" "fs exec vcommand:clock show" "load clock.txt" \
  "" "" "report time"
printf '%s\n' "movie = $WORK/load.swf" "item = | $WINBIN/clock_plugin.dll" "plugin_list = clock | clock_plugin.dll |" \
  > "$WORK/load.settings"
"$PACK" build "$WORK/load.settings" -o "$WORK/load.exe" --engine "$WINBIN/engine.exe" >/dev/null || fail "pack build"
FLASH_STANDIN_TRACE=$(winpath "$trace") start_engine "$WORK/load.exe"
main_window >/dev/null
got=
for _ in $(seq 100); do
  got=$(grep -a $'^FSCommand\tgot\t' "$trace" | cut -f3 | tr -d '\r' | head -1 || true)
  [ -n "$got" ] && break
  sleep 0.1
done
[[ $got =~ ^[0-9]{2}:[0-9]{2}:[0-9]{2}$ ]] || fail "the movie read '$got' from clock.txt; trace: $(grep -a File "$trace")"
close_engine
echo "ok the movie loaded the plug-in's in-memory file"
