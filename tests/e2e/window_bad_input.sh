#!/usr/bin/env bash
# Window commands with bad input: fields that are not numbers, numbers past
# 32 bits, NaN and infinity in variables, zero and negative sizes, far-away
# positions (also for a scripted move), window indexes past the list,
# bouncing at speeds of 10^9 and 0.
# The window stays on the desktop at a size the system accepts, the program
# keeps answering and ends normally, and the movie gets no variable it did
# not name.
source "$(dirname "$0")/window_common.bash"

window_movie "$work/m.swf" --size 100 80 --frames 30 \
  "1:set:nan=NaN" "1:set:inf=-Infinity" "1:set:big=99999999999" \
  "1:fs:getworkarea=wd,wl,wt,wr,wb" \
  "1:fs:rur.win.setrect=abc,def,ghi,jkl" "1:fs:getplayerrectangle=ad,al,at,ar,ab" \
  "1:fs:rur.win.setwh=nan,inf" "1:fs:durodavi.setpos=big,-99999999999" "1:fs:getplayerrectangle=bd,bl,bt,br,bb" \
  "1:fs:rur.win.setrect=-5000,-5000,-4990,-4990" "1:fs:getplayerrectangle=cd,cl,ct,cr,cb" \
  "1:fs:durodavi.setsize=-50,-50" "1:fs:rur.win.setxy=100000,100000" "1:fs:getplayerrectangle=ed,el,et,er,eb" \
  "1:fs:getwindowrectangle=gd,big,gl,gt,gr,gb" "1:fs:getnrwindows=nd,n" "1:fs:getnrwindows=nd,n" \
  "1:fs:getwindowrectangle=gd,-1,gl,gt,gr,gb" "1:fs:rur.win.pos=,," \
  "1:fs:rur.win.setrect=300,200,400,280" "1:fs:setmovement=bouncing,1000000000" \
  "12:fs:getplayerrectangle=fd,fl,ft,fr,fb" "12:fs:setmovement=bouncing,0" \
  "16:fs:getplayerrectangle=hd,hl,ht,hr,hb" "18:fs:moveplayerby=2147483647,2147483647" \
  "22:fs:getplayerrectangle=jd,jl,jt,jr,jb" "24:fs:setmovement=none" \
  "24:fs:rur.win.setwh=150,100" "24:fs:rur.win.setxy=100,100" "24:fs:getplayerrectangle=id,il,it,ir,ib"
pack bad "movie = m.swf" "caption = Bad input" "no_frame = 1" "start_playing = true"


: > "$trace"
start "$work/bad.exe"
for _ in $(seq 100); do [ -n "$(traced id)" ] && break; sleep 0.1; done
[ "$(traced id)" = 1 ] || fail "the last query never answered"

# The virtual display is one 1024 x 768 screen.
dl=0 dt=0 dr=1024 db=768
# on_desktop P: the rectangle P{l,t,r,b} has a size of 0 or more and keeps a pixel (or its corner) on the screen.
on_desktop() {
  local l t r b
  l=$(traced "${1}l") t=$(traced "${1}t") r=$(traced "${1}r") b=$(traced "${1}b")
  [ "$(traced "${1}d")" = 1 ] || fail "query $1 answered no completion flag"
  [ "$r" -ge "$l" ] && [ "$b" -ge "$t" ] || fail "query $1: a negative size $l,$t,$r,$b"
  [ "$l" -lt "$dr" ] && [ "$t" -lt "$db" ] && [ "$r" -ge "$dl" ] && [ "$b" -ge "$dt" ] || fail "query $1: $l,$t,$r,$b is off the screen"
}
for q in a b c e f h j; do on_desktop "$q"; done
[ "$(traced al) $(traced at) $(traced ar) $(traced ab)" = "0 0 0 0" ] || fail "unreadable fields did not read as 0"
[ "$(traced cr) $(traced cb)" = "$(( $(traced cl) + 10 )) $(( $(traced ct) + 10 ))" ] || fail "a far-away rectangle lost its size"
# Bouncing at 10^9 pixels a step keeps to the work area.
for q in f h; do
  [ "$(traced ${q}l)" -ge "$(traced wl)" ] && [ "$(traced ${q}r)" -le "$(traced wr)" ] &&
    [ "$(traced ${q}t)" -ge "$(traced wt)" ] && [ "$(traced ${q}b)" -le "$(traced wb)" ] ||
    fail "bouncing at 10^9 left the work area: $(traced ${q}l),$(traced ${q}t),$(traced ${q}r),$(traced ${q}b)"
done
[ "$(traced il) $(traced it) $(traced ir) $(traced ib)" = "100 100 250 200" ] || fail "the window did not come back to 100,100 150x100"
window_rect
[ "$wl $wt $wr $wb" = "100 100 250 200" ] || fail "the window is at $wl,$wt,$wr,$wb"

# Only the variables the movie named (and the start-up's parameter count).
unexpected=$(lines | awk -F'\t' '$1 == "SetVariable" { print $2 }' | sort -u |
  grep -vxE '[abcefhijw][dltrb]|n|nd|ParamCount' || true)
[ -z "$unexpected" ] || fail "variables the movie did not name: $unexpected"
[ -z "$(traced gd)" ] || fail "getwindowrectangle past the list answered"
finish
echo "window bad input: ok"
