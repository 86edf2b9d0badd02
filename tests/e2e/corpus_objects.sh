#!/usr/bin/env bash
# zant-export --objects on the WebCGM test files with application
# structures, checked against what each test's description says of its
# objects, and the option's mistakes.
set -u
if [ ! -d "$ZANT_CORPUS/webcgm-nondefault" ]; then echo "SKIP: no corpus at $ZANT_CORPUS"; exit 77; fi
if ! command -v python3 >/dev/null; then echo "SKIP: no python3"; exit 77; fi
exporter="$ZANT_BUILD/zant-export"
dir="$ZANT_CORPUS/webcgm-nondefault"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

timeout 60 "$exporter" --objects "$work/objects.json" --size 800x600 "$dir/interact-pick-BE-01.cgm" \
  "$dir/AppStructure-region.cgm" "$dir/AppAttContent.cgm" "$dir/linking-basicC2P-BE-04.cgm" \
  "$dir/setRedraw002.cgm" 2>"$work/err.txt" || fail "--objects failed: $(cat "$work/err.txt")"
[ -s "$work/err.txt" ] && fail "--objects said: $(cat "$work/err.txt")"
python3 - "$work/objects.json" <<'PY' || fail "the objects are not as the tests describe them"
import json, sys
entries = json.load(open(sys.argv[1]))
problems = []
def check(fact, what):
    if not fact:
        problems.append(what)
by = {}
for e in entries:
    name = e["input"].rsplit("/", 1)[-1]
    by.setdefault(name, {})[e["id"]] = e
# Two grobjects, each a cylinder with a link and no region: picked by their
# drawn graphics, apart from each other.
pick = by.get("interact-pick-BE-01.cgm", {})
check(set(pick) == {"leftCylinder", "rightCylinder"}, "interact-pick: the two cylinders")
for o in pick.values():
    check(o["type"] == "grobject" and o["regions"] == [], "interact-pick: grobjects without regions")
    check([l["uri"] for l in o["links"]] == ["interact-pick-BE-01-target.html"], "interact-pick: the link")
if len(pick) == 2:
    check(pick["leftCylinder"]["extent"][2] < pick["rightCylinder"]["extent"][0], "interact-pick: left of right")
    check(pick["leftCylinder"]["pixels"][2] < pick["rightCylinder"]["pixels"][0], "interact-pick: in pixels too")
# A fleet of six planes in a rectangle region, a big plane and an engine,
# each with its screentip, in one layer.
region = by.get("AppStructure-region.cgm", {})
fleet = region.get("fleet")
check(fleet is not None and fleet["screentip"] == "Fleet", "region: the fleet's screentip")
if fleet:
    check([r["kind"] for r in fleet["regions"]] == ["rectangle"], "region: the fleet's region")
    x1, y1, x2, y2 = fleet["regions"][0]["vdc"]
    e = fleet["extent"]
    check(x1 <= e[0] and y1 <= e[1] + 1 and e[2] <= x2 and e[3] <= y2 + 1, "region: the fleet within its region")
planes = [o for o in region.values() if o["id"].startswith("plane_")]
check(sorted(o["screentip"] for o in planes) == ["Plane %d of 6" % n for n in range(1, 7)], "region: six planes")
check(all(o["parent"] == fleet["index"] for o in planes), "region: the planes in the fleet")
check(region.get("big_plane", {}).get("screentip") == "Big Plane", "region: the big plane")
check(all(o["layer"] == "Standard layer" for o in region.values()), "region: one layer")
# A paragraph of five lines, each a subpara with its content, top to bottom.
para = by.get("AppAttContent.cgm", {})
poem = [o for o in para.values() if o["type"] == "para"]
lines = sorted((o for o in para.values() if o["type"] == "subpara"), key=lambda o: o["name"])
check(len(poem) == 1 and poem[0]["name"] == "poem" and poem[0]["content"] == "limerick", "content: the poem")
check([o["content"] for o in lines] == ["first line", "second line", "third line", "fourth line", "fifth line"],
      "content: the lines")
check(all(a["extent"][1] > b["extent"][1] for a, b in zip(lines, lines[1:])), "content: lines top to bottom")
# One object linking to a picture.
linked = by.get("linking-basicC2P-BE-04.cgm", {})
check(list(linked) == ["myObjId"] and linked["myObjId"]["links"][0]["uri"] == "linking-basicC2P-BE-04-target.png",
      "linking: the object and its link")
# C is the parent of D, A and B stand alone, as their screentips say.
redraw = by.get("setRedraw002.cgm", {})
check(redraw.get("D", {}).get("parent") == redraw.get("C", {}).get("index") and
      redraw.get("C", {}).get("parent") is None, "redraw: D inside C")
for p in problems:
    print(p)
sys.exit(1 if problems else 0)
PY

# Standard output, and a file that is no CGM.
timeout 60 "$exporter" --objects - "$dir/linking-basicC2P-BE-04.cgm" >"$work/out.json" 2>/dev/null ||
  fail "--objects - failed"
python3 -c 'import json,sys; assert len(json.load(open(sys.argv[1]))) == 1' "$work/out.json" ||
  fail "--objects - wrote no listing of one object"
echo "not a metafile" >"$work/text.cgm"
timeout 60 "$exporter" --objects - "$work/text.cgm" >"$work/none.json" 2>"$work/err.txt"
[ $? -eq 1 ] || fail "a file that is no CGM did not fail"
grep -q "text.cgm is not a CGM file (it looks like text)" "$work/err.txt" || fail "no message for a file that is no CGM"
python3 -c 'import json,sys; assert json.load(open(sys.argv[1])) == []' "$work/none.json" ||
  fail "the listing of no objects is not []"
for args in "--objects - -o x.png" "--objects - --screens" "--objects" "--objects - --manifest m.jsonl"; do
  # shellcheck disable=SC2086
  timeout 60 "$exporter" $args "$dir/linking-basicC2P-BE-04.cgm" >/dev/null 2>&1
  [ $? -eq 2 ] || fail "$args is not refused"
done
exit $status
