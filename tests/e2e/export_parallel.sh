#!/usr/bin/env bash
# A whole archive converted through GNU parallel as the README shows it for
# many hosts (here "-S :", this machine): the PNGs and the manifests are
# those of a single zant-export run over the archive, and a second run
# keeps everything (--skip-existing) and succeeds.
set -u
exporter="$ZANT_BUILD/zant-export"
if ! command -v parallel >/dev/null 2>&1; then
  echo "SKIP: GNU parallel is not installed"
  exit 77
fi
if ! command -v python3 >/dev/null 2>&1; then
  echo "SKIP: python3 is not installed"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
export HOME="$work/home" XDG_CONFIG_HOME=
mkdir -p home
status=0
fail() { echo "FAIL: $*"; status=1; }

# The archive: files in folders, one of them twice under another name.
mkdir -p archive/maps archive/plots/old
cp "$ZANT_SOURCE/samples/sample.cgm" archive/maps/sample.cgm
cp "$ZANT_SOURCE/samples/sample.cgm" archive/plots/old/copy.cgm
for name in g01_lines_colour g07_multipage g14_polar; do
  [ -r "$ZANT_CORPUS/gnuplot/$name.cgm" ] && cp "$ZANT_CORPUS/gnuplot/$name.cgm" archive/plots/
done
printf 'BEGMF "c";\nBEGPIC "p";\nVDCEXT 0 0 100 50;\nBEGPICBODY;\nLINE 0 0 100 50;\nENDPIC;\nENDMF;\n' \
  > archive/plots/clear.cgm

# One run over the whole archive.
(cd archive && find . -name '*.cgm' | sort) > list
mapfile -t files < list
(cd archive && timeout 300 "$exporter" --out ../single --name '%d-%f-%p.png' --manifest ../single.jsonl \
  --size 1600 --colour true --smooth "${files[@]}") 2> single.err || fail "the single run failed: $(cat single.err)"

# The README's command: each file on whichever host is free, its pictures
# and its manifest beside it and brought back (--trc, --return), the jobs
# that ended logged so that a second run passes over them.
convert() {
  (cd archive && parallel --will-cite -S : --joblog ../convert.log --resume \
     --trc {.} --return {.}.jsonl \
     "$exporter" --skip-existing --manifest {.}.jsonl --out {.} \
                 --size 1600 --colour true --smooth {} < ../list)
}
timeout 300 bash -c "$(declare -f convert); exporter='$exporter'; convert" > parallel.out 2> parallel.err
rc=$?
[ $rc -eq 0 ] || fail "parallel ended with status $rc: $(cat parallel.err)"

python3 - single.jsonl list <<'EOF' || fail "the pictures or the manifests differ from the single run's"
import filecmp, json, os, sys
os.chdir("archive")
single = [json.loads(line) for line in open("../" + sys.argv[1])]
inputs = [line.strip() for line in open("../" + sys.argv[2])]
parallel = []
for path in inputs:
    parallel += [json.loads(line) for line in open(os.path.splitext(path)[0] + ".jsonl")]
assert len(single) == len(parallel) > 0, (len(single), len(parallel))
# The same pictures in the same order, the same names, sizes and statuses.
key = lambda r: (r["input"], r["picture"], r["name"], r["width"], r["height"], r["status"])
assert [key(r) for r in single] == [key(r) for r in parallel], "manifests"
for s, p in zip(single, parallel):
    assert s["status"] == "written", s
    assert filecmp.cmp(s["output"], p["output"], shallow=False), (s["output"], p["output"])
EOF

# Run again: the jobs that ended are passed over, nothing is written.
find archive -name '*.png' -exec stat -c '%n %Y %s' {} + | sort > before
sleep 1
timeout 300 bash -c "$(declare -f convert); exporter='$exporter'; convert" > again.out 2> again.err
rc=$?
[ $rc -eq 0 ] || fail "the second parallel run ended with status $rc: $(cat again.err)"
find archive -name '*.png' -exec stat -c '%n %Y %s' {} + | sort > after
cmp -s before after || fail "the second run wrote pictures again"

# Without the log (a run stopped inside a file): the pictures there are
# kept, not drawn again, the one missing is drawn, and that is success.
rm convert.log archive/maps/sample/sample-003.png
timeout 300 bash -c "$(declare -f convert); exporter='$exporter'; convert" > third.out 2> third.err
rc=$?
[ $rc -eq 0 ] || fail "the third parallel run ended with status $rc: $(cat third.err)"
find archive -name '*.png' -exec stat -c '%n %Y %s' {} + | sort > third
[ "$(diff before third | grep -c '^[<>]')" -eq 2 ] && grep -q 'sample-003.png' <(diff before third) ||
  fail "the third run did not write just the missing picture: $(diff before third)"
cmp -s archive/maps/sample/sample-003.png single/maps-sample-003.png || fail "the picture drawn again differs"
[ "$(cat archive/*/*.jsonl archive/*/*/*.jsonl | grep -c '"status":"written"')" -eq 1 ] ||
  fail "the third run's manifests do not say one written"
cat archive/*/*.jsonl archive/*/*/*.jsonl | grep -v -e '"status":"kept"' -e '"status":"written"' &&
  fail "the third run's manifests say something else"

[ $status -eq 0 ] && echo "an archive through GNU parallel: the single run's pictures, reruns keep them"
exit $status
