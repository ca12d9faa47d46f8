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
