#!/usr/bin/env bash
# zant-export as a batch converter, through the real executable: the PNGs of
# the good files under the promised names, a message on standard error naming
# each bad path, the exit status, options in any order, no blocking on a FIFO
# or following a link in the output directory, standard input closed,
# --help and --version.
set -u
exporter="$ZANT_BUILD/zant-export"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

cd "$work" || exit 1
cp "$ZANT_SOURCE/samples/sample.cgm" drawing.cgm
printf 'MFVERSION 1;\nBEGMF "not first";\n' > text.cgm
head -c 3000 drawing.cgm > cut.cgm
pictures=$(python3 "$ZANT_CORPUS/cgmwalk.py" drawing.cgm 2>/dev/null |
           sed -n 's/.*pictures=\([0-9]*\).*/\1/p')
[ -n "$pictures" ] || pictures=8

# Options before and after the files, the viewer's own among them.
timeout 60 "$exporter" drawing.cgm missing.cgm --out pngs -f text.cgm cut.cgm --verbose \
  > out.txt 2> err.txt
rc=$?
[ $rc -eq 1 ] || fail "a batch with bad files ended with status $rc, not 1"
for n in $(seq -f '%03g' 1 "$pictures"); do
  [ -f "pngs/drawing-$n.png" ] || fail "pngs/drawing-$n.png was not written"
  grep -qx "pngs/drawing-$n.png" out.txt || fail "--verbose did not list pngs/drawing-$n.png"
done
[ -f pngs/cut-001.png ] || fail "the pictures of the cut file were not written"
grep -qx "zant-export: missing.cgm: No such file or directory" err.txt || fail "no message for missing.cgm"
grep -qx "zant-export: text.cgm is not a CGM file (it looks like text)" err.txt || fail "no message for text.cgm"
grep -q "^zant-export: cut.cgm: warning: the file ends inside picture" err.txt || fail "no warning for cut.cgm"
[ "$(wc -l < err.txt)" -eq 3 ] || { fail "unexpected messages:"; cat err.txt; }

# Quiet and status 0 when all is well; an existing PNG is kept without --force.
timeout 60 "$exporter" --out pngs drawing.cgm > out2.txt 2> err2.txt
rc=$?
[ $rc -eq 1 ] || fail "existing PNGs without --force: status $rc, not 1"
# One line for them all, naming the first.
grep -qx "zant-export: $pictures pictures not written: pngs/drawing-001.png and $((pictures - 1)) more exist (--force replaces them)" err2.txt ||
  fail "no one message for the existing PNGs: $(cat err2.txt)"
[ "$(wc -l < err2.txt)" -eq 1 ] || fail "more than one message for the existing PNGs"
timeout 60 "$exporter" --force --out pngs drawing.cgm > out3.txt 2> err3.txt
rc=$?
[ $rc -eq 0 ] || fail "--force: status $rc"
[ -s out3.txt ] && fail "without --verbose something went to standard output"
[ -s err3.txt ] && fail "a good conversion wrote to standard error: $(cat err3.txt)"

# A link and a FIFO planted in the output directory.
mkdir planted
echo precious > victim
ln -s "$work/victim" planted/drawing-001.png
mkfifo planted/drawing-002.png
timeout 20 "$exporter" --force --out planted drawing.cgm > /dev/null 2> err4.txt
rc=$?
[ $rc -eq 124 ] && fail "zant-export blocked on a FIFO"
[ "$(cat victim)" = precious ] || fail "zant-export wrote through a symbolic link"
[ -p planted/drawing-002.png ] || fail "the FIFO was replaced"
[ -f planted/drawing-003.png ] || fail "the pictures after the FIFO were not written"

# Standard input closed: the metafile does not become the key input.
timeout 20 "$exporter" --out closed drawing.cgm <&- > /dev/null 2>&1 || fail "with standard input closed"
[ "$(find closed -name '*.png' | wc -l)" -eq "$pictures" ] || fail "standard input closed: pictures missing"

# The recording mode writes every wait's screen, numbered.
timeout 60 "$exporter" --screens --out screens --keys "KP+,Space" drawing.cgm > /dev/null 2>&1 ||
  fail "--screens failed"
[ -f screens/0001.png ] && [ -f screens/0002.png ] || fail "--screens did not number the screens"
[ "$(find screens -name '*.png' | wc -l)" -eq $((pictures + 1)) ] || fail "--screens: not one screen a wait"
# ... and keeps a file of a screen's name unless --force, as the batch mode does.
mkdir kept && echo "my notes" > kept/0001.png
timeout 60 "$exporter" --screens --out kept drawing.cgm > /dev/null 2> err5.txt
rc=$?
[ $rc -eq 1 ] || fail "--screens over an existing 0001.png: status $rc, not 1"
[ "$(cat kept/0001.png)" = "my notes" ] || fail "--screens replaced an existing 0001.png without --force"
grep -qx "zant-export: screen not written: kept/0001.png exists (--force replaces it)" err5.txt ||
  fail "--screens: no message for the kept file: $(cat err5.txt)"
[ -f kept/0002.png ] || fail "--screens stopped at the kept file"
timeout 60 "$exporter" --screens --force --out kept drawing.cgm > /dev/null 2>&1 || fail "--screens --force failed"
[ "$(cat kept/0001.png)" = "my notes" ] && fail "--screens --force did not replace 0001.png"

for option in --help --version; do
  "$exporter" $option > help.txt 2>&1
  rc=$?
  [ $rc -eq 0 ] || fail "$option ended with status $rc"
  [ -s help.txt ] || fail "$option printed nothing"
done
"$exporter" --bogus drawing.cgm > /dev/null 2>&1
[ $? -eq 2 ] || fail "an unknown option is not status 2"

[ $status -eq 0 ] && echo "zant-export converts batches as promised"
exit $status
