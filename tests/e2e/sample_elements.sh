#!/usr/bin/env bash
# An independent element walker reads the metafile make-sample writes: every
# element parses, the file stays in the default profile, and the sample holds
# every primitive and descriptor element the viewer acts on.
set -eu
if ! command -v python3 >/dev/null 2>&1; then
  echo "SKIP: python3 not found"
  exit 77
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

"$ZANT_BUILD/make-sample" "$tmp/sample.cgm"
if [ ! -r "$ZANT_CORPUS/cgmwalk.py" ]; then
  echo "SKIP: no cgmwalk.py in $ZANT_CORPUS"
  exit 77
fi
python3 "$ZANT_CORPUS/cgmwalk.py" --json "$tmp/sample.cgm" > "$tmp/inspect.json"
python3 - "$tmp/inspect.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))[0]
problems = []
def check(ok, what):
    if not ok:
        problems.append(what)
check(r["error"] is None, "stream error: %s" % r["error"])
check(r["nondefault"] == [], "not the default profile: %s" % r["nondefault"])
check(r["notes"] == [], "notes: %s" % r["notes"])
check(r["odd_nonfinal_partitions"] == 0, "odd partitions before the last")
check(r["metafiles"] == 1, "%d metafiles" % r["metafiles"])
check(r["pictures"] == 8, "%d pictures" % r["pictures"])
wanted = ["1,1", "1,2", "1,7", "1,8", "1,9", "1,10", "1,13", "1,14", "1,15",
          "2,2", "2,6", "2,7", "3,3", "3,4", "3,5", "3,6",
          "4,1", "4,2", "4,3", "4,4", "4,5", "4,6", "4,7", "4,8", "4,11", "4,12",
          "4,13", "4,14", "4,15", "4,16", "4,17", "4,18", "4,19",
          "5,2", "5,3", "5,4", "5,6", "5,7", "5,8", "5,10", "5,12", "5,13", "5,14",
          "5,15", "5,16", "5,18", "5,19", "5,20", "5,22", "5,23", "5,24", "5,25",
          "5,27", "5,28", "5,29", "5,30", "5,34"]
missing = [k for k in wanted if k not in r["histogram"]]
check(not missing, "elements missing from the sample: %s" % missing)
v = r["values"]
check(v.get("FONT LIST") == [["HERSHEY:SIMPLEX", "HERSHEY:TRIPLEX", "HERSHEY:SCRIPT"]], "font list %s" % v.get("FONT LIST"))
check(v.get("VDC EXTENT") == [[0, 0, 32000, 24000]], "VDC extent %s" % v.get("VDC EXTENT"))
check(sorted(v.get("COLOUR SELECTION MODE", [])) == ["direct", "indexed"], "colour modes %s" % v.get("COLOUR SELECTION MODE"))
check(sorted(v.get("LINE TYPE values", [])) == [-1, 1, 2, 3, 4, 5], "line types %s" % v.get("LINE TYPE values"))
check(sorted(v.get("HATCH INDEX values", [])) == [1, 2, 3, 4, 5, 6], "hatch indices %s" % v.get("HATCH INDEX values"))
for p in problems:
    print("FAIL:", p)
sys.exit(1 if problems else 0)
PY
echo "sample.cgm walks cleanly"
