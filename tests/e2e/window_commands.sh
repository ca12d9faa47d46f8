#!/usr/bin/env bash
# The window and query commands seen from outside: a movie sizes its window
# from a variable holding '320.75', places it against the monitor, puts it on
# top and back, moves it by -10,0 and asks about itself, the desktop, the
# other windows and the mouse buttons. The answers are read from the
# stand-in's trace, the window from the probe.
source "$(dirname "$0")/window_common.bash"

window_movie "$work/m.swf" --frames 32 --loop-from 31 \
  "1:set:w=320.75" "1:fs:rur.win.setwh=w,240" "1:fs:rur.win.getwh=sw,sh" \
  "1:fs:rur.win.pos=Middle,Bottom" "1:fs:getplayerrectangle=pd,pl,pt,pr,pb" \
  "1:fs:getdesktoprectangle=dd,dl,dt,dr,db" \
  "1:fs:rur.win.pos=x,top" "1:fs:durodavi.getpos=xl,xt" \
  "1:fs:getnrwindows=n1d,n1" "1:fs:getnrwindows=n2d,n2" \
  "1:fs:getwindowrectangle=w0d,0,w0l,w0t,w0r,w0b" "1:set:past=999" \
  "1:fs:getwindowrectangle=wpd,past,wpl,wpt,wpr,wpb" "1:fs:getwindowrectangle=w1d,1,w1l,w1t,w1r,w1b" \
  "1:fs:setplayerbehavior=Always On Top" \
  "30:fs:setplayerbehavior=standard_behavior" "30:fs:moveplayerby=-10,0" "30:fs:getplayerrectangle=qd,ql,qt,qr,qb" \
  "31:fs:durodavi.getmousebuttons=ml,mr"
pack win "movie = m.swf" "caption = Window commands" "no_frame = 1" "start_playing = true" "loop = true"

exstyle() { "$src/tests/support/wine-run" "$win/wintool.exe" windows "V_AXEngine main" | tr -d '\r' | sed -E 's/.*exstyle=(0x[0-9A-Fa-f]+).*/\1/'; }

: > "$trace"
start "$work/win.exe"
wait_traced w1d

# Always on top while frame 30 has not come (two and a half seconds in).
[ $(( $(exstyle) & 0x8 )) -ne 0 ] || fail "'Always On Top' left the window without the topmost style"

[ "$(traced sw) $(traced sh)" = "320 240" ] || fail "setwh 'w,240' with w = 320.75 gave $(traced sw) x $(traced sh)"
read -r dl dt dr db <<< "$(traced dl) $(traced dt) $(traced dr) $(traced db)"
[ "$(traced dd)" = 1 ] || fail "getdesktoprectangle set no completion flag"
want_left=$(( (dr + dl - 320) / 2 ))
[ "$(traced pl) $(traced pb)" = "$want_left $db" ] ||
  fail "'Middle,Bottom' put the window at left $(traced pl), bottom $(traced pb); expected $want_left, $db"
[ "$(traced xl) $(traced xt)" = "$want_left $dt" ] || fail "'x,top' put the window at $(traced xl),$(traced xt)"
n1=$(traced n1)
[ "$n1" -ge 1 ] && [ "$(traced n2)" = "$n1" ] || fail "getnrwindows counted $n1, then $(traced n2)"
[ "$(traced n2d)" = 1 ] || fail "getnrwindows set no completion flag"
[ "$(traced w1d)" = 1 ] || fail "the first window's rectangle came without its flag"
for name in w0d w0l wpd wpl; do
  [ -z "$(traced "$name")" ] || fail "getwindowrectangle outside the list still set $name"
done

# Frame 30: back to the standard behaviour and 10 pixels to the left. Wine
# keeps a window that has an owner topmost once it was (HWND_NOTOPMOST
# re-inserts it above its owner, i.e. where it is), so the restored state is
# checked by the core tests, not here.
wait_traced qd
for _ in $(seq 50); do window_rect; [ "$wl" = $((want_left - 10)) ] && break; sleep 0.1; done
[ "$wl $wt $((wr - wl)) $((wb - wt))" = "$((want_left - 10)) $dt 320 240" ] ||
  fail "after moveplayerby '-10,0' the window is at $wl,$wt size $((wr - wl))x$((wb - wt))"

# The mouse buttons: only the right one held over the window.
focus_window "Window commands"
xdotool mousemove $((wl + 100)) $((wt + 100))
sleep 0.3
: > "$trace"
xdotool mousedown 3
for _ in $(seq 50); do [ "$(traced mr)" = down ] && break; sleep 0.1; done
buttons="$(traced ml) $(traced mr)"
xdotool mouseup 3
[ "$buttons" = "up down" ] || fail "getmousebuttons 'l,r' with the right button held: $buttons"
xdotool key Escape
finish
echo "window commands: ok"
