#!/usr/bin/env bash
# The window front end. Without any display, zant finds no adapter: it says
# "\n EGA or VGA not found." and that no display could be opened on standard
# error, and ends with status 1. Under a virtual X server
# what the window shows at each key wait, read back from the window itself
# (ZANT_WINDOW_SNAPSHOT), is byte for byte the picture zant-export writes for
# the same file and keys, with the VGA and the EGA screen:
# a wildcard argument, so that the file prompt (drawn text) is compared as
# well as the picture after it.
set -u

build=${ZANT_BUILD:?ZANT_BUILD is not set}
source=${ZANT_SOURCE:?ZANT_SOURCE is not set}
zant="$build/zant"
exporter="$build/zant-export"
picture="$source/samples/sample.cgm"

if [ ! -x "$zant" ]; then
  echo "SKIP: $zant is not built (ZANT_WINDOW off)"
  exit 77
fi
if [ ! -x "$exporter" ] || [ ! -r "$picture" ]; then
  echo "FAIL: $exporter or $picture is missing"
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$picture" "$work/SAMPLE.CGM"
# No configuration file of the user's may change the picture.
export HOME="$work" XDG_CONFIG_HOME="$work"
# A library SDL loads leaks a little at exit; that is not ours to report.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

# --- no display at all ---------------------------------------------------------
(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER \
  timeout 30 "$zant" SAMPLE.CGM >"$work/nodisplay.out" 2>"$work/nodisplay.err")
status=$?
[ "$status" -eq 1 ] || fail "without a display zant ended with status $status, not 1"
[ -s "$work/nodisplay.out" ] && fail "without a display zant wrote to standard output"
# The message, and on a second line why, with SDL's reason.
if [ -n "$(sed -n 1p "$work/nodisplay.err")" ] ||
   [ "$(sed -n 2p "$work/nodisplay.err")" != ' EGA or VGA not found.' ] ||
   ! sed -n 3p "$work/nodisplay.err" | grep -q '^ No display could be opened (SDL: .*)$'; then
  fail "without a display zant said:"
  od -c "$work/nodisplay.err" | head -8
fi

# --- the window under Xvfb -----------------------------------------------------
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "SKIP: xvfb-run is not installed (the window part is not checked)"
  exit "$failed"
fi

# VGA shows the screen at whole multiples; EGA's 640 x 350 is stretched to
# 4:3, so there every screen pixel covers a taller rectangle of the window.
for adapter in vga ega; do
  (cd "$work" && env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ZANT_ADAPTER=$adapter \
    ZANT_WINDOW_SNAPSHOT="$work/window-$adapter" ZANT_WINDOW_KEYS="Space Esc" \
    timeout 60 xvfb-run -a -s "-screen 0 1280x1024x24" "$zant" "SAMP*.CGM" \
    >"$work/window.out" 2>"$work/window.err")
  status=$?
  [ "$status" -eq 0 ] || { fail "$adapter: zant in the window ended with status $status"; cat "$work/window.err"; }

  (cd "$work" && timeout 60 "$exporter" --screens --adapter $adapter --out "$work/export-$adapter" \
    --keys "Space Esc" "SAMP*.CGM" >"$work/export.out" 2>"$work/export.err")
  status=$?
  [ "$status" -eq 0 ] || { fail "$adapter: zant-export ended with status $status"; cat "$work/export.err"; }

  window_list=$(cd "$work/window-$adapter" 2>/dev/null && ls -- *.png)
  export_list=$(cd "$work/export-$adapter" 2>/dev/null && ls -- *.png)
  [ -n "$export_list" ] || fail "$adapter: zant-export wrote no picture"
  [ "$window_list" = "$export_list" ] ||
    fail "$adapter: the window presented [$window_list] at its key waits, zant-export wrote [$export_list]"
  for name in $export_list; do
    "$ZANT_BUILD/zant-png-same" "$work/window-$adapter/$name" "$work/export-$adapter/$name" ||
      fail "$adapter $name: what the window shows differs from zant-export's picture"
  done
  # The title names the file and the picture of how many (the prompt before
  # the file comes first).
  grep -qx '0002 ZANT - SAMPLE.CGM - picture 1 of 8' "$work/window-$adapter/titles.txt" ||
    fail "$adapter: the window's title at the first picture: $(sed -n 2p "$work/window-$adapter/titles.txt")"
done

# A file that ends inside a picture: the window waits at what was drawn of it,
# as at the end of any picture, and says on standard error that the file ends
# early. Its screens are the pictures zant-export writes.
head -c 3000 "$picture" >"$work/CUT.CGM"
(cd "$work" && env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ZANT_WINDOW_SNAPSHOT="$work/window-cut" \
  ZANT_WINDOW_KEYS="$(printf 'Enter %.0s' $(seq 20))" \
  timeout 60 xvfb-run -a -s "-screen 0 1280x1024x24" "$zant" CUT.CGM >"$work/cut.out" 2>"$work/cut.err")
status=$?
[ "$status" -eq 0 ] || fail "the cut file: zant ended with status $status"
(cd "$work" && timeout 60 "$exporter" --out "$work/export-cut" --name '%4p.png' CUT.CGM \
  >/dev/null 2>"$work/cut-export.err")
cut_list=$(cd "$work/export-cut" 2>/dev/null && ls -- *.png)
last=$(printf '%s\n' $cut_list | tail -1)
[ -n "$last" ] || fail "the cut file: zant-export wrote no picture"
[ "$(cd "$work/window-cut" 2>/dev/null && ls -- *.png)" = "$cut_list" ] ||
  fail "the cut file: the window waited at [$(ls "$work/window-cut" | tr '\n' ' ')], zant-export wrote [$cut_list]"
for name in $cut_list; do
  "$ZANT_BUILD/zant-png-same" "$work/window-cut/$name" "$work/export-cut/$name" ||
    fail "the cut file $name: the window shows other pixels than zant-export's picture"
done
grep -qx "zant: CUT.CGM: warning: the file ends inside picture $((10#${last%.png})) (shown as far as it goes)" \
  "$work/cut.err" || fail "the cut file: standard error says: $(cat "$work/cut.err")"
# As the window shows it, the picture the file ends in says so at its foot;
# the pictures before it are as they are.
(cd "$work" && env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ZANT_WINDOW_SNAPSHOT="$work/window-cut-shown" \
  ZANT_WINDOW_SNAPSHOT_SHOWN=1 ZANT_WINDOW_KEYS="$(printf 'Enter %.0s' $(seq 20))" \
  timeout 60 xvfb-run -a -s "-screen 0 1280x1024x24" "$zant" CUT.CGM >/dev/null 2>&1)
"$ZANT_BUILD/zant-png-same" "$work/window-cut-shown/0001.png" "$work/export-cut/0001.png" ||
  fail "the cut file as shown: its first picture differs from zant-export's"
"$ZANT_BUILD/zant-png-same" "$work/window-cut-shown/$last" "$work/export-cut/$last" >/dev/null 2>&1 &&
  fail "the cut file as shown: no note that it ends early on picture ${last%.png}"

# Going between pictures: each wait shows what zant-export writes for the
# same keys, and the title says which picture of how many.
nav_keys="End PgUp BackSpace Home PgDn KP+ 1 Esc"
(cd "$work" && env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ZANT_WINDOW_SNAPSHOT="$work/window-nav" \
  ZANT_WINDOW_KEYS="$nav_keys" timeout 60 xvfb-run -a -s "-screen 0 1280x1024x24" "$zant" SAMPLE.CGM \
  >/dev/null 2>"$work/nav.err")
(cd "$work" && timeout 60 "$exporter" --screens --out "$work/export-nav" --keys "${nav_keys// /,}" \
  SAMPLE.CGM >/dev/null 2>&1)
nav_list=$(cd "$work/export-nav" 2>/dev/null && ls -- *.png)
[ "$(cd "$work/window-nav" 2>/dev/null && ls -- *.png)" = "$nav_list" ] && [ -n "$nav_list" ] ||
  fail "pictures by key: the window waited at [$(ls "$work/window-nav" | tr '\n' ' ')], zant-export wrote [$nav_list]"
for name in $nav_list; do
  "$ZANT_BUILD/zant-png-same" "$work/window-nav/$name" "$work/export-nav/$name" ||
    fail "pictures by key $name: the window differs from zant-export"
done
[ "$(cut -d' ' -f2- "$work/window-nav/titles.txt" | tr '\n' '|')" = \
  "ZANT - SAMPLE.CGM - picture 1 of 8|ZANT - SAMPLE.CGM - picture 8 of 8|ZANT - SAMPLE.CGM - picture 7 of 8|ZANT - SAMPLE.CGM - picture 6 of 8|ZANT - SAMPLE.CGM - picture 1 of 8|ZANT - SAMPLE.CGM - picture 2 of 8|ZANT - SAMPLE.CGM - picture 2 of 8|ZANT - SAMPLE.CGM - picture 2 of 8|" ] ||
  fail "pictures by key: the titles were $(cut -d' ' -f2- "$work/window-nav/titles.txt" | tr '\n' '|')"

# F1 shows the key help over the picture (as the window shows it), "?"
# closes it: the picture again, and no beep.
(cd "$work" && env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ZANT_WINDOW_SNAPSHOT="$work/window-help" \
  ZANT_WINDOW_SNAPSHOT_SHOWN=1 ZANT_WINDOW_KEYS="F1 ? Esc" \
  timeout 60 xvfb-run -a -s "-screen 0 1280x1024x24" "$zant" SAMPLE.CGM >/dev/null 2>&1)
if [ -e "$work/window-help/0003.png" ]; then
  "$ZANT_BUILD/zant-png-same" "$work/window-help/0001.png" "$work/window-help/0002.png" >/dev/null 2>&1 &&
    fail "F1: the window shows no key help"
  "$ZANT_BUILD/zant-png-same" "$work/window-help/0001.png" "$work/window-help/0003.png" ||
    fail "?: the key help does not close"
else
  fail "F1 ? Esc: the window waited $(ls "$work/window-help" | grep -c png) times, not 3"
fi

# Messages where the user looks: the window shows them and waits for a key
# before it closes; standard error has them too.
printf '\x89PNG\r\n\x1a\n\0\0\0\rIHDR' >"$work/photo.cgm"
mkdir -p "$work/folder"
for row in "photo.cgm| photo.cgm is not a CGM file (it looks like a PNG image)" \
           "missing.cgm|Source File missing.cgm Not Found" \
           "folder| folder is a directory, not a CGM file"; do
  name=${row%%|*}
  said=${row#*|}
  rm -rf "$work/window-message"
  (cd "$work" && env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ZANT_WINDOW_SNAPSHOT="$work/window-message" \
    ZANT_WINDOW_KEYS="Space" timeout 60 xvfb-run -a -s "-screen 0 1280x1024x24" "$zant" "$name" \
    >/dev/null 2>"$work/message.err")
  status=$?
  [ "$status" -eq 1 ] || fail "$name: zant ended with status $status, not 1"
  [ "$(sed -n 2p "$work/message.err")" = "$said" ] || fail "$name: standard error says: $(cat "$work/message.err")"
  [ -e "$work/window-message/0001.png" ] && [ ! -e "$work/window-message/0002.png" ] ||
    fail "$name: the window did not wait once for a key at its message"
done

# A key that beeps, on a machine that may have no sound card or session bus:
# nothing on standard error.
(cd "$work" && env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ZANT_WINDOW_KEYS="x Esc" \
  timeout 60 xvfb-run -a -s "-screen 0 1280x1024x24" "$zant" SAMPLE.CGM \
  >"$work/beep.out" 2>"$work/beep.err")
[ -s "$work/beep.err" ] && fail "zant wrote to standard error: $(head -3 "$work/beep.err")"

# The mouse and Ctrl-C, sent as a user sends them (xdotool, a signal): the
# wheel at the middle of the picture zooms in as keypad + does, a left click
# goes on to the next picture,
# and SIGINT (Ctrl-C in the terminal) ends the run with status 0 as Escape.
if command -v xdotool >/dev/null 2>&1; then
  cat >"$work/mouse.sh" <<'SCRIPT'
# Job control, so that the viewer in the background keeps SIGINT as a
# program started from a terminal has it.
set -m
shots=$1
"$2" SAMPLE.CGM >/dev/null 2>"$shots.err" &
pid=$!
await() {  # waits for a snapshot file
  for _ in $(seq 200); do [ -e "$shots/$1" ] && return 0; sleep 0.1; done
  return 1
}
await 0001.png || { echo "no first picture"; kill $pid; exit 1; }
wid=$(xdotool search --sync --onlyvisible --name '^ZANT' | head -n 1)
# The wheel zooms about the pointer: at the middle of the picture as keypad +.
eval "$(xdotool getwindowgeometry --shell "$wid")"
xdotool mousemove --window "$wid" $((WIDTH / 2)) $((HEIGHT / 2))
xdotool click 4
await 0002.png || { echo "the wheel did not redraw"; kill $pid; exit 1; }
xdotool click 1
await 0003.png || { echo "the click did not go on"; kill $pid; exit 1; }
kill -INT $pid
wait $pid
echo "status $?"
SCRIPT
  (cd "$work" && env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ZANT_WINDOW_SNAPSHOT="$work/window-mouse"     timeout 60 xvfb-run -a -s "-screen 0 1280x1024x24" bash "$work/mouse.sh" "$work/window-mouse" "$zant"     >"$work/mouse.out" 2>&1)
  grep -qx 'status 0' "$work/mouse.out" || fail "mouse and Ctrl-C: $(cat "$work/mouse.out")"
  (cd "$work" && timeout 60 "$exporter" --screens --out "$work/export-mouse" --keys "KP+ Space Esc"     SAMPLE.CGM >/dev/null 2>&1)
  for name in 0001.png 0002.png 0003.png; do
    "$ZANT_BUILD/zant-png-same" "$work/window-mouse/$name" "$work/export-mouse/$name" ||
      fail "mouse $name: the window differs from zant-export's KP+ Space"
  done
  [ -e "$work/window-mouse/0004.png" ] && fail "mouse: a wait after Ctrl-C"

  # --modern: the window shows a true-colour screen of its own size, drawn
  # again at the new size when the window is made larger.
  cat >"$work/modern.sh" <<'SCRIPT'
set -m
shots=$1
"$2" --modern SAMPLE.CGM >/dev/null 2>"$shots.err" &
pid=$!
await() {
  for _ in $(seq 200); do [ -e "$shots/$1" ] && return 0; sleep 0.1; done
  return 1
}
await 0001.png || { echo "no first picture"; kill $pid; exit 1; }
wid=$(xdotool search --sync --onlyvisible --name '^ZANT' | head -n 1)
xdotool windowsize --sync "$wid" 1000 800
await 0002.png || { echo "the new size was not drawn"; kill $pid; exit 1; }
kill -INT $pid
wait $pid
echo "status $?"
SCRIPT
  (cd "$work" && env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ZANT_WINDOW_SNAPSHOT="$work/window-modern" \
    timeout 60 xvfb-run -a -s "-screen 0 1280x1024x24" bash "$work/modern.sh" "$work/window-modern" "$zant" \
    >"$work/modern.out" 2>&1)
  grep -qx 'status 0' "$work/modern.out" || fail "--modern: $(cat "$work/modern.out")"
  (cd "$work" && timeout 60 "$exporter" --screens --colour true --out "$work/export-modern-1" \
    --keys "Esc" SAMPLE.CGM >/dev/null 2>&1 &&
   timeout 60 "$exporter" --screens --colour true --size 984x738 --out "$work/export-modern-2" \
    --keys "Esc" SAMPLE.CGM >/dev/null 2>&1)
  "$ZANT_BUILD/zant-png-same" "$work/window-modern/0001.png" "$work/export-modern-1/0001.png" ||
    fail "--modern: the first window differs from zant-export --colour true"
  "$ZANT_BUILD/zant-png-same" "$work/window-modern/0002.png" "$work/export-modern-2/0001.png" ||
    fail "--modern: the window made 1000 x 800 differs from zant-export --size 984x738"
else
  echo "note: xdotool is not installed; the mouse is not checked in the window"
fi

[ "$failed" -eq 0 ] && echo "PASS"
exit "$failed"
