#!/usr/bin/env bash
# The main window's initial size and place on a 1024 x 768 display: the
# movie's size plus the frame, percentages of the monitor, and each
# horizontal and vertical alignment.
source "$VORLANE_SOURCE_DIR/tests/tools/e2e_common.bash" || exit 1

make_movie "$WORK/movie.swf" --twips 8000 6000
# The stand-in reads the stage from the movie's signed fields: 400 x 300 pixels.
"$RUN" "$WINBIN/render.exe" "$(winpath "$WORK/movie.swf")" "$(winpath "$WORK/movie.bmp")" >/dev/null 2>&1 ||
  fail "the stand-in cannot size the test movie"
read -r bmp_width bmp_height < <(od -An -t d4 -j 18 -N 8 "$WORK/movie.bmp")
[ "$bmp_width" -eq 400 ] && [ "${bmp_height#-}" -eq 300 ] || fail "the stand-in sees ${bmp_width}x$bmp_height"

# check NAME EXPECT_LEFT EXPECT_TOP EXPECT_WIDTH EXPECT_HEIGHT WHAT [settings...]
# WHAT is "client" (client area size) or "window" (outer size); -1 = centred.
check() {
  local name=$1 left=$2 top=$3 width=$4 height=$5 what=$6; shift 6
  pack_program "$WORK/$name.exe" "$WORK/movie.swf" "$@"
  start_engine "$WORK/$name.exe"
  local line; line=$(main_window)
  close_engine
  local rect client
  rect=$(field rect "$line"); client=$(field client "$line")
  IFS=, read -r l t r b <<<"$rect"
  IFS=, read -r cl ct cr cb <<<"$client"
  local w=$((r - l)) h=$((b - t))
  if [ "$what" = client ]; then
    [ $((cr - cl)) -eq "$width" ] && [ $((cb - ct)) -eq "$height" ] || fail "$name: client $client, wanted ${width}x$height"
  else
    [ "$w" -eq "$width" ] && [ "$h" -eq "$height" ] || fail "$name: window $rect, wanted ${width}x$height"
  fi
  [ "$left" -eq -1 ] && left=$(((0 + 1024 - w) / 2))
  [ "$top" -eq -1 ] && top=$(((0 + 768 - h) / 2))
  [ "$l" -eq "$left" ] && [ "$t" -eq "$top" ] || fail "$name: window at $l,$t, wanted $left,$top"
  echo "ok $name: window $rect client $client"
}

# 8000 x 6000 twips, the size from the movie, centred: a 400 x 300 client area.
check movie-size -1 -1 400 300 client "horizontal_placement = 2" "vertical_placement = 2"
# Percentages of the monitor (integer arithmetic): 1024 * 50 / 100, 768 * 33 / 100.
check percent -1 -1 512 253 window "custom_window_size = true" "size_in_percent = 1" \
  "window_width = 50" "window_height = 33"
# Fixed sizes with each alignment: 0 offset from the edge, 1 edge, 3 far edge, other absolute.
check offsets 30 40 200 100 window "custom_window_size = true" "window_width = 200" "window_height = 100" \
  "horizontal_placement = 0" "vertical_placement = 0" "horizontal_position = 30" "vertical_position = 40"
check edges 0 0 200 100 window "custom_window_size = true" "window_width = 200" "window_height = 100" \
  "horizontal_placement = 1" "vertical_placement = 1"
check far-edges 824 668 200 100 window "custom_window_size = true" "window_width = 200" "window_height = 100" \
  "horizontal_placement = 3" "vertical_placement = 3"
check absolute 123 45 200 100 window "custom_window_size = true" "window_width = 200" "window_height = 100" \
  "horizontal_placement = 7" "vertical_placement = -2" "horizontal_position = 123" "vertical_position = 45"
echo "all placement cases passed"
