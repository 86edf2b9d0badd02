#!/usr/bin/env bash
# The installed ZANT: `cmake --install` of the build into a staging directory
# (prefix /usr, DESTDIR), then the installed programs run from there, the
# manual pages render without warnings, the desktop entry validates, the MIME
# package is well formed, the bash completion defines both commands, and the
# thumbnailer entry runs the installed thumbnailer to a PNG of the size asked.
# Parts whose checking tool is missing say so and are skipped.
set -u

build=${ZANT_BUILD:?ZANT_BUILD is not set}
source=${ZANT_SOURCE:?ZANT_SOURCE is not set}
corpus=${ZANT_CORPUS:-$(bash "$source/scripts/corpus-dir")}

if ! command -v cmake >/dev/null 2>&1; then
  echo "SKIP: cmake is not on PATH"
  exit 77
fi
if [ ! -f "$build/cmake_install.cmake" ] || [ ! -x "$build/zant-export" ]; then
  echo "SKIP: $build is not a configured and built ZANT build directory"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root="$work/root"
status=0
fail() { echo "FAIL: $*"; status=1; }
note() { echo "note: $*"; }

# No configuration file of the user's may change what the programs print.
mkdir -p "$work/home" "$work/run"
export HOME="$work/home" XDG_CONFIG_HOME=
cd "$work/run" || exit 1

if ! DESTDIR="$root" cmake --install "$build" --prefix /usr --strip > "$work/install.log" 2>&1; then
  fail "cmake --install failed:"
  cat "$work/install.log"
  exit 1
fi

window=0
[ -x "$build/zant" ] && window=1

# The layout.
expected=(
  usr/bin/zant-export
  usr/bin/zant-thumbnail
  usr/share/man/man1/zant-export.1.gz
  usr/share/man/man1/zant-thumbnail.1.gz
  usr/share/icons/hicolor/scalable/apps/zant.svg
  usr/share/bash-completion/completions/zant-export
  usr/share/mime/packages/zant.xml
  usr/share/thumbnailers/zant.thumbnailer
  usr/share/doc/zant/README.md
  usr/share/doc/zant/copyright
)
if [ $window -eq 1 ]; then
  expected+=(
    usr/bin/zant
    usr/share/man/man1/zant.1.gz
    usr/share/bash-completion/completions/zant
    usr/share/applications/zant.desktop
  )
fi
for path in "${expected[@]}"; do
  [ -e "$root/$path" ] || fail "$path was not installed"
done
for program in zant zant-export zant-thumbnail; do
  [ -e "$root/usr/bin/$program" ] || continue
  [ -x "$root/usr/bin/$program" ] || fail "usr/bin/$program is not executable"
  if command -v file >/dev/null 2>&1; then
    file "$root/usr/bin/$program" | grep -q ', stripped' || fail "usr/bin/$program is not stripped"
  fi
done
# Only the programs: nothing of the tests.
extra=$(cd "$root" && find . -type f | grep -v -e '^./usr/bin/zant' -e '^./usr/share/' | head -3)
[ -z "$extra" ] || fail "installed besides the programs and their data: $extra"
# The copyright file names the licence and the fonts' notice.
copyright="$root/usr/share/doc/zant/copyright"
if [ -f "$copyright" ]; then
  grep -q '^License: Expat' "$copyright" || fail "the copyright file names no MIT (Expat) licence"
  grep -q 'Dr. A. V. Hershey' "$copyright" || fail "the copyright file lacks the Hershey fonts' notice"
fi

# The installed programs run, and are the ones built.
exporter="$root/usr/bin/zant-export"
if [ -x "$exporter" ]; then
  got=$("$exporter" --version </dev/null 2>&1)
  want=$("$build/zant-export" --version </dev/null 2>&1)
  [ -n "$got" ] && [ "$got" = "$want" ] ||
    fail "installed zant-export --version printed \"$got\", the build's \"$want\""
  case $got in
    "zant-export (ZANT) "[0-9]*) ;;
    *) fail "zant-export --version printed \"$got\"" ;;
  esac
fi

# A metafile from the corpus when it is there, else the bundled sample.
input="$corpus/gnuplot/g01_lines_colour.cgm"
if [ ! -r "$input" ]; then
  note "no corpus at $corpus; using the bundled sample"
  input="$source/samples/sample.cgm"
fi
if [ -x "$exporter" ]; then
  timeout 60 "$exporter" --out "$work/png" "$input" </dev/null > "$work/export.out" 2> "$work/export.err"
  rc=$?
  [ $rc -eq 0 ] || { fail "installed zant-export on $input: status $rc"; cat "$work/export.err"; }
  ls "$work/png/"*-001.png >/dev/null 2>&1 || fail "installed zant-export wrote no first picture"
fi
if [ $window -eq 1 ]; then
  # -? lists without a window; standard input at its end answers as Escape.
  listing=$(timeout 30 "$root/usr/bin/zant" -? "$input" </dev/null | cat)
  printf '%s\n' "$listing" | grep -q '^ Begin Metafile "' ||
    { fail "installed zant -? did not list Begin Metafile:"; printf '%s\n' "$listing" | head -5; }
  printf '%s\n' "$listing" | grep -q '^ Metafile Version ' ||
    fail "installed zant -? did not list the Metafile Version"
fi

# The manual pages, gzipped, render without a warning.
for page in "$root"/usr/share/man/man1/*; do
  case $page in *.1.gz) gzip -t "$page" || fail "$(basename "$page") is not gzip data" ;;
    *) fail "$(basename "$page") is not a gzipped manual page" ;; esac
done
pages=("$root"/usr/share/man/man1/*.1.gz)
if command -v man >/dev/null 2>&1; then
  for page in "${pages[@]}"; do
    [ -f "$page" ] || continue
    MANWIDTH=80 man --warnings -l "$page" > "$work/page.txt" 2> "$work/page.err"
    rc=$?
    [ $rc -eq 0 ] || fail "man -l $(basename "$page"): status $rc"
    [ -s "$work/page.err" ] && { fail "man --warnings -l $(basename "$page") warned:"; cat "$work/page.err"; }
    grep -q '^NAME' "$work/page.txt" || fail "$(basename "$page") has no NAME section"
  done
elif command -v groff >/dev/null 2>&1; then
  note "no man; checking the pages with groff"
  for page in "${pages[@]}"; do
    [ -f "$page" ] || continue
    out=$(gzip -dc "$page" | groff -man -ww -z -Tutf8 2>&1)
    [ -z "$out" ] || { fail "groff warned on $(basename "$page"):"; echo "$out"; }
  done
else
  note "neither man nor groff: the manual pages were not checked"
fi

# The desktop entry.
desktop="$root/usr/share/applications/zant.desktop"
if [ -f "$desktop" ]; then
  if command -v desktop-file-validate >/dev/null 2>&1; then
    out=$(desktop-file-validate "$desktop" 2>&1)
    rc=$?
    [ $rc -eq 0 ] && [ -z "$out" ] || { fail "desktop-file-validate (status $rc):"; echo "$out"; }
  else
    note "desktop-file-validate is missing (package desktop-file-utils): the desktop entry was not validated"
  fi
  grep -qx 'Exec=zant %F' "$desktop" || fail "the desktop entry does not run zant %F"
  grep -q '^MimeType=.*image/cgm;' "$desktop" || fail "the desktop entry does not name image/cgm"
fi

# The thumbnailer entry: the keys a file manager reads, its Exec line run
# as a file manager runs it (%s the size, %i the input, %o the output).
thumbnailer="$root/usr/share/thumbnailers/zant.thumbnailer"
if [ -f "$thumbnailer" ]; then
  [ "$(head -n 1 "$thumbnailer")" = "[Thumbnailer Entry]" ] || fail "the thumbnailer entry has no [Thumbnailer Entry] group"
  grep -qx 'TryExec=zant-thumbnail' "$thumbnailer" || fail "the thumbnailer entry has no TryExec=zant-thumbnail"
  # Previews in true colour with smooth edges, drawn at their own size.
  grep -q '^Exec=zant-thumbnail .*--colour true' "$thumbnailer" && grep -q '^Exec=zant-thumbnail .*--smooth' "$thumbnailer" ||
    fail "the thumbnailer entry does not draw in true colour and smooth"
  grep -qx 'MimeType=image/cgm;' "$thumbnailer" || fail "the thumbnailer entry does not name image/cgm"
  exec_line=$(sed -n 's/^Exec=//p' "$thumbnailer")
  command=${exec_line//%s/256}
  command=${command//%i/$input}
  command=${command//%o/$work/thumbnail.png}
  read -r -a words <<<"$command"
  words[0]="$root/usr/bin/${words[0]}"
  if timeout 60 "${words[@]}" </dev/null 2>"$work/thumbnail.err"; then
    if command -v file >/dev/null 2>&1; then
      file "$work/thumbnail.png" | grep -q 'PNG image data, 256 x 192' ||
        fail "the thumbnail is $(file -b "$work/thumbnail.png")"
    fi
  else
    fail "the thumbnailer's Exec line failed:"; cat "$work/thumbnail.err"
  fi
  # A key file: its group line, then only keys.
  grep -v '^#' "$thumbnailer" | grep -qvE '^(\[Thumbnailer Entry\]|[A-Za-z]+=.+|)$' &&
    fail "the thumbnailer entry has lines that are not keys"
fi

# The MIME package: well formed, image/cgm with its globs and magic.
mime="$root/usr/share/mime/packages/zant.xml"
if [ -f "$mime" ]; then
  if command -v xmllint >/dev/null 2>&1; then
    xmllint --noout "$mime" 2> "$work/xml.err" || { fail "xmllint: $mime is not well formed:"; cat "$work/xml.err"; }
  fi
  if command -v python3 >/dev/null 2>&1; then
    python3 - "$mime" <<'EOF' || fail "the MIME package does not declare image/cgm as expected"
import sys
import xml.etree.ElementTree as ET
ns = "{http://www.freedesktop.org/standards/shared-mime-info}"
root = ET.parse(sys.argv[1]).getroot()
assert root.tag == ns + "mime-info", root.tag
types = [t for t in root.findall(ns + "mime-type") if t.get("type") == "image/cgm"]
assert len(types) == 1, "no image/cgm"
globs = {g.get("pattern") for g in types[0].findall(ns + "glob")}
assert {"*.cgm", "*.CGM"} <= globs, globs
magic = types[0].findall(ns + "magic")
assert magic and int(magic[0].get("priority", "50")) < 50, "magic priority"
EOF
  elif ! command -v xmllint >/dev/null 2>&1; then
    note "neither xmllint nor python3: the MIME package was not checked"
  fi
  if command -v update-mime-database >/dev/null 2>&1; then
    mkdir -p "$work/mime/packages"
    cp "$mime" "$work/mime/packages/"
    out=$(XDG_DATA_HOME="$work" XDG_DATA_DIRS="$work" update-mime-database "$work/mime" 2>&1)
    [ -z "$out" ] || { fail "update-mime-database complained:"; echo "$out"; }
    grep -q '^50:image/cgm:\*\.cgm$' "$work/mime/globs2" 2>/dev/null ||
      fail "update-mime-database made no *.cgm glob for image/cgm"
  fi
fi

# The bash completion: every name, every command.
for name in zant zant-export zant-thumbnail; do
  file="$root/usr/share/bash-completion/completions/$name"
  [ -f "$file" ] || { [ $name = zant ] && [ $window -eq 0 ] || fail "completions/$name was not installed"; continue; }
  bash -n "$file" || fail "completions/$name is not valid bash"
  out=$(bash -c 'source "$1" && complete -p zant zant-export zant-thumbnail' _ "$file" 2>&1)
  printf '%s\n' "$out" | grep -q ' zant$' && printf '%s\n' "$out" | grep -q ' zant-export$' &&
    printf '%s\n' "$out" | grep -q ' zant-thumbnail$' ||
    { fail "completions/$name does not complete every command:"; echo "$out"; }
done
if [ -f "$root/usr/share/bash-completion/completions/zant-export" ]; then
  # What the options complete to, as bash would ask.
  out=$(bash -c 'source "$1"
    COMP_WORDS=(zant-export --adapter ""); COMP_CWORD=2; _zant_export
    echo "${COMPREPLY[*]}"
    COMP_WORDS=(zant-export --ver); COMP_CWORD=1; _zant_export
    echo "${COMPREPLY[*]}"
    mkdir -p d && touch a.cgm B.CGM c.txt
    COMP_WORDS=(zant-export ""); COMP_CWORD=1; _zant_export
    printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort | tr "\n" " "; echo
    COMP_WORDS=(zant --mo); COMP_CWORD=1; _zant
    echo "${COMPREPLY[*]}"
    COMP_WORDS=(zant-export --s); COMP_CWORD=1; _zant_export
    echo "${COMPREPLY[*]}"
    COMP_WORDS=(zant-export --background n); COMP_CWORD=2; _zant_export
    echo "${COMPREPLY[*]}"
    touch p.png
    COMP_WORDS=(zant-export -o ""); COMP_CWORD=2; _zant_export
    printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort | tr "\n" " "; echo
    COMP_WORDS=(zant-thumbnail -s 256 a.cgm ""); COMP_CWORD=4; _zant_thumbnail
    printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort | tr "\n" " "' _ \
    "$root/usr/share/bash-completion/completions/zant-export" 2>&1)
  expected=$'vga ega vga-mono none\n--verbose --version\nB.CGM a.cgm d \n--modern\n--skip-existing --scale --screens --size --smooth\nnavy\nd p.png \nd p.png '
  [ "$out" = "$expected" ] || { fail "the completion gave:"; echo "$out"; }
fi

[ $status -eq 0 ] && echo "install: everything installed and checked"
exit $status
