#!/usr/bin/env bash
# zant-export's converter options through the real executable: -o to a file
# and to standard output, the formats it refuses, --pictures, --size W and
# xH, --background colours, the one line for outputs kept, no empty output
# directory left, --info over several metafiles, --jobs, --manifest and
# --skip-existing; each mistake with its message and status 2.
set -u
exporter="$ZANT_BUILD/zant-export"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
export HOME="$work/home" XDG_CONFIG_HOME=
status=0
fail() { echo "FAIL: $*"; status=1; }
# size FILE: "W x H" of a PNG.
size() { file "$1" | sed -n 's/.*PNG image data, \([0-9]* x [0-9]*\),.*/\1/p'; }

cp "$ZANT_SOURCE/samples/sample.cgm" sample.cgm
# Two metafiles in one file, with pictures of their own shapes (clear text).
cat > shapes.cgm <<'EOF'
BEGMF "wide and tall";
MFVERSION 1;
BEGPIC "wide";
VDCEXT 0 0 1000 500;
BEGPICBODY;
LINE 0 0 1000 500;
ENDPIC;
BEGPIC "tall";
VDCEXT 0 0 300 600;
BEGPICBODY;
LINE 0 0 300 600;
ENDPIC;
ENDMF;
BEGMF "square";
MFVERSION 1;
BEGPIC "square";
VDCEXT 0 0 500 500;
BEGPICBODY;
LINE 0 0 500 500;
ENDPIC;
ENDMF;
EOF

timeout 60 "$exporter" --out all sample.cgm shapes.cgm 2>err.txt || fail "the plain conversion failed: $(cat err.txt)"

# -o FILE: one picture; -o -: the same bytes on standard output.
timeout 60 "$exporter" -o one.png sample.cgm 2>err.txt || fail "-o one.png: $(cat err.txt)"
cmp -s one.png all/sample-001.png || fail "-o one.png is not the first picture"
timeout 60 "$exporter" -o - --pictures 3 sample.cgm > three.png 2>err.txt || fail "-o -: $(cat err.txt)"
cmp -s three.png all/sample-003.png || fail "-o - --pictures 3 did not write the third picture to standard output"
[ -s err.txt ] && fail "-o - said something: $(cat err.txt)"
timeout 60 "$exporter" -o - --pictures 2 - < sample.cgm > two.png 2>err.txt || fail "-o - from standard input: $(cat err.txt)"
cmp -s two.png all/sample-002.png || fail "-o - - did not convert standard input's second picture"
timeout 60 "$exporter" -o one.png --pictures 2 sample.cgm 2>err.txt
[ $? -eq 1 ] || fail "-o over an existing file without --force: not status 1"
grep -qx "zant-export: sample.cgm: picture not written: one.png exists (--force replaces it)" err.txt ||
  fail "-o over an existing file: $(cat err.txt)"
timeout 60 "$exporter" -o none.png --pictures 99 sample.cgm 2>err.txt
[ $? -eq 1 ] || fail "-o of a picture the file lacks: not status 1"
grep -qx "zant-export: sample.cgm: no picture 99 in the file (it has 8)" err.txt || fail "-o of picture 99: $(cat err.txt)"
[ -e none.png ] && fail "-o of a picture the file lacks wrote a file"

# The mistakes: one line, the usage, status 2, nothing written.
# mistake MESSAGE ARGUMENTS...
mistake() {
  local message=$1
  shift
  timeout 20 "$exporter" "$@" > out.txt 2> err.txt
  local rc=$?
  [ $rc -eq 2 ] || fail "$*: status $rc, not 2"
  [ "$(head -n 1 err.txt)" = "zant-export: $message" ] || fail "$*: said \"$(head -n 1 err.txt)\""
  grep -q '^usage: zant-export ' err.txt || fail "$*: no usage"
  [ -s out.txt ] && fail "$*: wrote to standard output"
}
mistake "-o x.svg names a svg file, --format eps another: give one of them" -o x.svg --format eps sample.cgm
mistake "--format must be png, svg, pdf or eps" --format gif -o x.eps sample.cgm
mistake "--format pdf does not go with --keys (PNG only)" -o x.PDF --keys Space sample.cgm
mistake "-o writes one picture of one file (--out DIR converts several)" -o x.png sample.cgm shapes.cgm
mistake "-o writes one picture: --pictures must pick one (as in --pictures 3)" -o x.png --pictures 2- sample.cgm
mistake "--pictures: a range that runs backwards in \"5-2\" (numbers from 1 and ranges, as in 2-5,8 or 3-)" \
  --pictures 5-2 sample.cgm
mistake "--pictures: an empty item in \"2,,3\" (numbers from 1 and ranges, as in 2-5,8 or 3-)" --pictures 2,,3 sample.cgm
mistake "--jobs must be a whole number from 1 to 256 (0: one a processor)" --jobs many sample.cgm
mistake "--force and --skip-existing: give one of them" --force --skip-existing sample.cgm
mistake "--background must be a colour (#rrggbb, #rgb or a name such as red, navy or grey) or transparent" \
  --background '#12345' sample.cgm
mistake "--size must be WIDTHxHEIGHT, WIDTH or xHEIGHT, each from 1 to 16384, or a paper size: a3, a4, a5, letter or legal" \
  --size 0 sample.cgm
for f in x.svg x.eps x.PDF x.png; do [ -e "$f" ] && fail "a mistake wrote $f"; done

# --pictures over every metafile of the file; past its end a warning.
timeout 60 "$exporter" --out picked --pictures 1,3-5 shapes.cgm 2>err.txt
rc=$?
[ $rc -eq 0 ] || fail "--pictures past the file's end: status $rc, not 0"
[ "$(ls picked)" = "$(printf 'shapes-001.png\nshapes-003.png')" ] || fail "--pictures 1,3-5 wrote $(ls picked)"
cmp -s picked/shapes-003.png all/shapes-003.png || fail "--pictures 3 is not the second metafile's picture"
grep -qx "zant-export: shapes.cgm: warning: --pictures 4-5: the file has 3 pictures" err.txt ||
  fail "--pictures past the end: $(cat err.txt)"
# --info counts them all.
timeout 20 "$exporter" --info shapes.cgm > info.txt 2>&1
grep -qx " Number of Pictures 3" info.txt || fail "--info: $(grep Number info.txt)"
grep -qx '    Picture 3 "square"' info.txt || fail "--info does not name the second metafile's picture"

# --size W and xH: each picture at its own shape; WxH as before.
timeout 60 "$exporter" --out wide --size 400 shapes.cgm 2>err.txt || fail "--size 400: $(cat err.txt)"
[ "$(size wide/shapes-001.png) $(size wide/shapes-002.png) $(size wide/shapes-003.png)" = \
  "400 x 201 400 x 799 400 x 400" ] ||
  fail "--size 400 gave $(size wide/shapes-001.png), $(size wide/shapes-002.png), $(size wide/shapes-003.png)"
timeout 60 "$exporter" --out high --size x300 --colour true shapes.cgm 2>err.txt || fail "--size x300: $(cat err.txt)"
[ "$(size high/shapes-001.png) $(size high/shapes-002.png)" = "599 x 300 151 x 300" ] ||
  fail "--size x300 gave $(size high/shapes-001.png), $(size high/shapes-002.png)"
timeout 60 "$exporter" --out box --size 400x300 shapes.cgm 2>err.txt || fail "--size 400x300: $(cat err.txt)"
[ "$(size box/shapes-001.png)" = "400 x 300" ] || fail "--size 400x300 gave $(size box/shapes-001.png)"
mistake "--size W or xH draws each picture at its own shape, which --keys cannot: give WxH" \
  --size 400 --keys KP+ shapes.cgm

# --background: any colour, the same as a file that asks for it.
timeout 60 "$exporter" --out navy --background navy --pictures 1 sample.cgm 2>err.txt || fail "--background navy: $(cat err.txt)"
timeout 60 "$exporter" --out hex --background '#000080' --pictures 1 sample.cgm 2>err.txt || fail "--background #000080"
cmp -s navy/sample-001.png hex/sample-001.png || fail "--background navy and #000080 differ"
cmp -s navy/sample-001.png all/sample-001.png && fail "--background navy changed nothing"

# Outputs kept because they exist: one line for them all.
timeout 60 "$exporter" --out all sample.cgm shapes.cgm 2>err.txt
[ $? -eq 1 ] || fail "existing outputs without --force: not status 1"
[ "$(cat err.txt)" = "zant-export: 11 pictures not written: all/sample-001.png and 10 more exist (--force replaces them)" ] ||
  fail "existing outputs: $(cat err.txt)"
# --skip-existing: kept, and that is no failure.
rm all/sample-004.png
timeout 60 "$exporter" --out all --skip-existing --manifest m.jsonl sample.cgm shapes.cgm 2>err.txt ||
  fail "--skip-existing: status $?"
[ -s err.txt ] && fail "--skip-existing said: $(cat err.txt)"
[ -f all/sample-004.png ] || fail "--skip-existing did not write the missing picture"
if command -v python3 >/dev/null 2>&1; then
  python3 - m.jsonl <<'EOF' || fail "the manifest is not as expected"
import json, sys
lines = [json.loads(line) for line in open(sys.argv[1])]
assert len(lines) == 11, len(lines)
kept = [r for r in lines if r["status"] == "kept"]
written = [r for r in lines if r["status"] == "written"]
assert len(kept) == 10 and len(written) == 1, lines
assert written[0] == {"input": "sample.cgm", "picture": 4, "name": "Curves",
                      "output": "all/sample-004.png", "width": 640, "height": 480,
                      "status": "written"}, written
assert [r["name"] for r in lines if r["input"] == "shapes.cgm"] == ["wide", "tall", "square"], lines
EOF
fi

# No output directory is left when nothing was written.
timeout 20 "$exporter" --out empty/deeper missing.cgm 2>/dev/null
[ -e empty ] && fail "an output directory was left with nothing written into it"
timeout 20 "$exporter" --out listed --info sample.cgm > /dev/null 2>&1
[ -e listed ] && fail "--info left an output directory"

# --jobs: the same PNGs, the same messages in the same order.
printf 'MFVERSION 1;\n' > text.cgm
head -c 3000 sample.cgm > cut.cgm
files=(sample.cgm missing.cgm shapes.cgm text.cgm cut.cgm - sample.cgm)
timeout 120 "$exporter" --out one --name '%d%f-%p.png' --verbose "${files[@]}" < shapes.cgm > one.out 2> one.err
one_status=$?
timeout 120 "$exporter" --out one --jobs 4 --name 'x%d%f-%p.png' --verbose "${files[@]}" < shapes.cgm > four.out 2> four.err
four_status=$?
[ $one_status -eq $four_status ] || fail "--jobs 4 ended with status $four_status, one job with $one_status"
diff -u one.err <(sed 's#one/x#one/#g' four.err) > /dev/null || { fail "--jobs 4 said otherwise:"; diff one.err four.err; }
diff -u one.out <(sed 's#one/x#one/#g' four.out) > /dev/null || fail "--jobs 4 listed otherwise"
for png in one/[!x]*.png; do
  name=${png#one/}
  cmp -s "$png" "one/x$name" || fail "--jobs 4 wrote another $name"
done
[ "$(ls one | grep -c '^x')" -eq "$(ls one | grep -vc '^x')" ] || fail "--jobs 4 wrote other pictures"

[ $status -eq 0 ] && echo "zant-export's options work as promised"
exit $status
