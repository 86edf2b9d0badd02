#!/usr/bin/env bash
# The executable's messages and exit statuses, byte for byte, as a user in a
# shell sees them (output to a pipe: no screen clearing is written).
set -u
zant="$ZANT_BUILD/zant"
[ -x "$zant" ] || zant="$ZANT_BUILD/zant-export"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export HOME="$work/home" XDG_CONFIG_HOME=
failures=0

# expect NAME STATUS EXPECTED-OUTPUT COMMAND...
expect() {
  local name=$1 status=$2 expected=$3
  shift 3
  local actual rc
  actual=$("$@" </dev/null | od -An -c)
  "$@" </dev/null >/dev/null
  rc=$?
  if [ "$rc" -ne "$status" ]; then
    echo "FAIL $name: status $rc, expected $status"; failures=$((failures + 1))
  fi
  if [ "$actual" != "$(printf '%s' "$expected" | od -An -c)" ]; then
    echo "FAIL $name: output"; echo " got: $actual"; failures=$((failures + 1))
  fi
}

# expect_error NAME STATUS EXPECTED-STANDARD-ERROR COMMAND...: nothing on
# standard output.
expect_error() {
  local name=$1 status=$2 expected=$3
  shift 3
  local out err rc
  "$@" </dev/null >"$work/out" 2>"$work/err"
  rc=$?
  if [ "$rc" -ne "$status" ]; then
    echo "FAIL $name: status $rc, expected $status"; failures=$((failures + 1))
  fi
  if [ -s "$work/out" ]; then
    echo "FAIL $name: standard output: $(od -An -c "$work/out" | head -3)"; failures=$((failures + 1))
  fi
  if [ "$(od -An -c "$work/err")" != "$(printf '%s' "$expected" | od -An -c)" ]; then
    echo "FAIL $name: standard error"; echo " got: $(od -An -c "$work/err")"; failures=$((failures + 1))
  fi
}

usage=$(printf 'ZANT Version 1.42\n\n Syntax is: zant [options] filename\n\n  -?         Display CGM File Information\n  -cg        GEM Character Set\n  -ci        IBM Extended Character Set\n  -cs        ASCII 8-bit (ISO 8859-1) Character Set\n  -d         Toggle EGA Color Dithering\n  -f         Flip Background Color\n  -g         Toggle EGA/VGA Color\n  -h         Toggle HG Compatibility\n  -j         Toggle Full VDC Extent\n  -l         Toggle FL+ Compatibility\n  -m         Toggle Monochrome Graphics\n  -s         Toggle Set Picture Extent\n  -t         Toggle Transparency Override\n  -v##       Color Discrimination, Range 1 to 25\n  -x##       Set Default Font Index to ##')

expect "no arguments" 0 "$usage" "$zant"
expect "options only" 0 "$usage" "$zant" -m

: > empty.cgm
printf 'not a metafile\n' > notes.txt
expect_error "empty file" 1 $'\n empty.cgm is not a CGM file (it is empty)\n' "$zant" -? empty.cgm
expect_error "text file" 1 $'\n notes.txt is not a CGM file (it looks like text)\n' "$zant" -? notes.txt
expect_error "missing file" 1 $'\nSource File missing.CGM Not Found\n' "$zant" -? missing
expect_error "no match" 1 $'\nSource File *.xyz Not Found\n' "$zant" -? '*.xyz'

# Two prompts answered with Space from a pipe.
cp "$ZANT_SOURCE/samples/sample.cgm" a.cgm
cp a.cgm b.CGM
out=$(printf '  ' | "$zant" -? '*.cgm')
rc=$?
count=$(printf '%s' "$out" | grep -c 'Begin Metafile')
if [ "$rc" -ne 0 ] || [ "$count" -ne 1 ] || ! printf '%s' "$out" | grep -q 'File b.CGM,'; then
  echo "FAIL piped keys: status $rc, $count listings"; failures=$((failures + 1))
fi

# The long options: --help and --version end with status 0.
programs="zant-export zant-thumbnail"
[ -x "$ZANT_BUILD/zant" ] && programs="zant $programs"
for program in $programs; do
  expect "$program --version" 0 "$program (ZANT) 1.42"$'\n' "$ZANT_BUILD/$program" --version
  help=$("$ZANT_BUILD/$program" --help)
  rc=$?
  if [ "$rc" -ne 0 ] || ! printf '%s' "$help" | grep -q "^usage: $program "; then
    echo "FAIL $program --help: status $rc"; failures=$((failures + 1))
  fi
done
if [ -x "$ZANT_BUILD/zant" ] && ! "$ZANT_BUILD/zant" --help | grep -q 'Configuration file'; then
  echo "FAIL zant --help does not say where the configuration file is"; failures=$((failures + 1))
fi

# On a UTF-8 terminal the listing's strings are shown as characters of the
# chosen set, C1 controls as "?"; to a pipe the bytes stay as they are.
printf '\000\053\012caf\202 \233[31m\000\020\042\000\001\000\100' > accents.cgm
if command -v script >/dev/null 2>&1; then
  tty_ibm=$(LANG=C.UTF-8 LC_ALL=C.UTF-8 script -qc "$zant -? accents.cgm" /dev/null </dev/null)
  tty_iso=$(LANG=C.UTF-8 LC_ALL=C.UTF-8 script -qc "$zant -cs -? accents.cgm" /dev/null </dev/null)
  case "$tty_ibm" in *$'caf\xc3\xa9 \xc2\xa2[31m'*) ;; *)
    echo "FAIL terminal listing (IBM): $(printf '%s' "$tty_ibm" | od -c | head -3)"; failures=$((failures + 1)) ;;
  esac
  case "$tty_iso" in *'caf? ?[31m'*) ;; *)
    echo "FAIL terminal listing (ISO 8859-1): $(printf '%s' "$tty_iso" | od -c | head -3)"; failures=$((failures + 1)) ;;
  esac
fi
piped=$("$zant" -? accents.cgm </dev/null | od -An -tx1 | tr -d ' \n')
case "$piped" in *63616682209b5b33316d*) ;; *)
  echo "FAIL piped listing changed the bytes: $piped"; failures=$((failures + 1)) ;;
esac

mkdir -p "$HOME/.config/zant"
printf 'NOBEEP;\n\nFONTLIST 2 TRIP BON 100 0;\n' > "$HOME/.config/zant/zant.cfg"
expect_error "configuration syntax error" 0 $'\n Syntax error in ZANT.CFG, line number 3' "$zant" -? a.cgm

if [ "$failures" -ne 0 ]; then exit 1; fi
echo "cli messages: all as expected"
