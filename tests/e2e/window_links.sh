#!/usr/bin/env bash
# The window's linked objects under a virtual X server, with real pointer
# events (xdotool): the screentip of the object under the pointer is in the
# title, and a click on it follows its link to another picture of the file,
# at the view its fragment asks for; the window then shows what zant-export
# writes for the keys that reach that picture and view. Skipped without
# xvfb-run, xdotool or python3.
set -u

build=${ZANT_BUILD:?ZANT_BUILD is not set}
source=${ZANT_SOURCE:?ZANT_SOURCE is not set}
zant="$build/zant"
exporter="$build/zant-export"
[ -x "$zant" ] || { echo "SKIP: $zant is not built (ZANT_WINDOW off)"; exit 77; }
for tool in xvfb-run xdotool python3; do
  command -v $tool >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work" XDG_CONFIG_HOME="$work" SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
# The browser test's fixture: picture 1's part (VDC 100-200 square, its
# screentip "Part A") links to picture 2's callout, zoomed.
(cd "$work" && python3 -c "
import sys; sys.path.insert(0, '$source/tests/web'); import check_links
open('links.cgm', 'wb').write(check_links.LINKS)") || { echo "FAIL: the fixture"; exit 1; }

cat >"$work/drive.sh" <<'DRIVE'
set -u
cd "$1"
ZANT_WINDOW_SNAPSHOT="$1/shots" "$2" links.cgm >zant.out 2>zant.err &
pid=$!
wid=
for _ in $(seq 100); do
  wid=$(xdotool search --name '^ZANT - links.cgm - picture 1' 2>/dev/null | head -1)
  [ -n "$wid" ] && break
  sleep 0.1
done
[ -n "$wid" ] || { echo "no window"; kill $pid; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$wid")"
shown=$(xdotool getwindowname "$wid")
# The screen fills the window within a frame of 8 pixels at scale 1.
x=$(( (WIDTH - 640) / 2 + 150 )); y=$(( (HEIGHT - 480) / 2 + 329 ))
xdotool mousemove --window "$wid" $x $y
for _ in $(seq 50); do
  title=$(xdotool getwindowname "$wid")
  [ "$title" = "$shown - Part A" ] && break
  sleep 0.1
done
echo "hover: ${title#"$shown"}"
xdotool click 1
# The link's keys: Space to picture 2, then its zoom and pan keys, each a wait.
for _ in $(seq 100); do
  [ "$(ls shots 2>/dev/null | grep -c png)" -ge 14 ] && break
  sleep 0.1
done
sleep 0.3
xdotool key Escape
wait $pid
DRIVE
out=$(timeout 90 xvfb-run -a -s "-screen 0 1024x768x24" bash "$work/drive.sh" "$work" "$zant")
status=$?
failed=0
[ "$status" -eq 0 ] || { echo "FAIL: the window run ended with status $status: $out"; failed=1; }
echo "$out" | grep -qx "hover:  - Part A" ||
  { echo "FAIL: the title under the pointer: $out"; failed=1; }
(cd "$work" && "$exporter" --screens --out "$work/export" --keys \
  "Space,KP+,KP+,Right,Right,Right,Right,Right,Down,Down,Down,Down,Down,Esc" links.cgm >/dev/null) ||
  { echo "FAIL: zant-export"; exit 1; }
last=$(ls "$work/export" | grep png | tail -1)
if [ ! -f "$work/shots/0014.png" ] ||
   ! "$build/zant-png-same" "$work/shots/0014.png" "$work/export/0014.png"; then
  echo "FAIL: after the click the window does not show the zoomed callout ($(ls "$work/shots" 2>/dev/null | tr '\n' ' '))"
  failed=1
fi
[ "$failed" -eq 0 ] && echo "ok: the window follows a link to a picture, zoomed ($last)"
exit "$failed"
