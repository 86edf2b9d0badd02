#!/usr/bin/env python3
"""Checks `zant -?` on every file of the corpus.

Every file is listed without a crash or a hang and with status 0. The
declared VDC type and precisions the listing shows are compared with what the
independent inspector of the corpus (cgmwalk.py) finds in the same file,
with the version, description and font list.
"""
import json
import os
import subprocess
import sys

build, corpus = sys.argv[1], sys.argv[2]
zant = os.path.join(build, "zant")
sys.path.insert(0, corpus)

files = []
for root, _, names in os.walk(corpus):
    for name in names:
        if name.lower().endswith(".cgm"):
            files.append(os.path.join(root, name))
files.sort()
if not files:
    print("no corpus files found in", corpus)
    sys.exit(1)

inspected = {}
try:
    out = subprocess.run([sys.executable, os.path.join(corpus, "cgmwalk.py"), "--json"] + files,
                         capture_output=True, check=True, timeout=600).stdout
    for entry in json.loads(out):
        inspected[os.path.abspath(entry["file"])] = entry
except Exception as e:  # the inspector is a help, not a requirement
    print("cgmwalk.py unavailable:", e)

# A string the viewer keeps as a C string ends at its first zero byte (UTF-16
# strings hold one before every ASCII character): such strings are not
# compared.
def comparable(text):
    return len(text) <= 255 and "\x00" not in text

def printable(text):
    return "".join("?" if ord(c) < 32 or ord(c) == 127 else c for c in text)

failures = 0
checked = 0
for path in files:
    try:
        run = subprocess.run([zant, "-?", path], capture_output=True, timeout=20)
    except subprocess.TimeoutExpired:
        print("HANG", path)
        failures += 1
        continue
    text = run.stdout.decode("latin-1")
    if run.returncode == 1 and "is not a CGM file" in run.stderr.decode("latin-1"):
        continue
    if run.returncode != 0:
        print("STATUS", run.returncode, path)
        failures += 1
        continue
    if not text.startswith("\n Begin Metafile \"") or not text.endswith("\n"):
        print("UNEXPECTED", path, repr(text[:80]))
        failures += 1
        continue
    entry = inspected.get(os.path.abspath(path))
    if entry is None or entry.get("error") or entry.get("metafiles", 1) != 1:
        continue
    values = entry["values"]
    expected = []
    # The declared precisions, in every file that declares them (values of
    # the descriptor only; the first of each).
    if "VDC TYPE" in values:
        expected.append("\n VDC Type %s" % values["VDC TYPE"][0].capitalize())
    for element, label in (("INTEGER PRECISION", "Integer"), ("INDEX PRECISION", "Index")):
        if element in values and values[element][0] in (8, 16, 24, 32):
            expected.append("\n %s Precision %d bits" % (label, values[element][0]))
    # VDC precisions declared in a defaults replacement (and nowhere else).
    mdr = entry.get("mdr_histogram", {})
    for key, element in (("3,1", "VDC INTEGER PRECISION"), ("3,2", "VDC REAL PRECISION")):
        if key in mdr and key not in entry.get("histogram", {}) and element in values:
            value = values[element][0]
            if key == "3,1":
                expected.append("\n VDC Integer Precision %d bits" % value)
            else:
                expected.append("\n VDC Real Precision %s bits" % value.split(" (")[0].capitalize())
    if "REAL PRECISION" in values:
        form = values["REAL PRECISION"][0].split(" (")[0]  # "floating 32 (exp 9, frac 23)"
        expected.append("\n Real Precision %s bits" % form.capitalize())
    if "METAFILE VERSION" in values:
        expected.append("\n Metafile Version %d" % values["METAFILE VERSION"][0])
    if "METAFILE DESCRIPTION" in values and comparable(values["METAFILE DESCRIPTION"][0]):
        expected.append("\n Metafile Description \"%s\"" % printable(values["METAFILE DESCRIPTION"][0]))
    if "FONT LIST" in values:
        names = values["FONT LIST"][0]
        if all(comparable(n) for n in names):
            expected.append("\n Metafile Font List" + "".join("\n    \"%s\"" % printable(n) for n in names))
    for piece in expected:
        if piece not in text:
            print("MISMATCH", path, repr(piece[:100]))
            failures += 1
    checked += 1

print("%d files listed, %d compared with cgmwalk, %d failures" % (len(files), checked, failures))
sys.exit(1 if failures else 0)
