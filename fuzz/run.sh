#!/usr/bin/env bash
# Runs each fuzz target for a while on seeds from the sample, the corpus and
# fuzz/seeds.
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=${2:-30}
here=$(cd "$(dirname "$0")/.." && pwd)
seeds=$(mktemp -d)
trap 'rm -rf "$seeds"' EXIT
mkdir -p "$seeds/cgm" "$seeds/cfg" "$seeds/text" "$seeds/fill" "$seeds/cleartext" "$seeds/images" \
  "$seeds/fonts"
cp "$here/samples/sample.cgm" "$seeds/cgm/"
cp "$here"/fuzz/seeds/fuzz_viewer/* "$seeds/cgm/"
corpus=$(bash "$here/scripts/corpus-dir")
find "$corpus" -name '*.cgm' -size -200k -exec cp {} "$seeds/cgm/" \;
find "$corpus" -name '*cleartext*.cgm' -exec cp {} "$seeds/cleartext/" \;
printf 'FONTLIST 2 TRIP BON 100 0, SIMP BOFF 80 -10;\nHARVARD(1,2,3,4);\nBGCOLOR FORCE WHITE;\n{c}/*d*/SETEXTENT(1);\n' > "$seeds/cfg/a"
cp "$here"/fuzz/seeds/fuzz_viewer/* "$seeds/cgm/"
cp "$here"/fuzz/seeds/fuzz_text/* "$seeds/text/"
cp "$here"/fuzz/seeds/fuzz_fill/* "$seeds/fill/"
cp "$here"/fuzz/seeds/fuzz_cleartext/* "$seeds/cleartext/"
cp "$here"/fuzz/seeds/fuzz_images/* "$seeds/images/"
cp "$here"/fuzz/seeds/fuzz_fonts/* "$seeds/fonts/"
cd "$seeds"
# Undefined behaviour stops a run like a crash does.
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
"$build/fuzz_listing" -max_total_time="$seconds" -rss_limit_mb=4096 cgm
"$build/fuzz_viewer" -max_total_time="$seconds" -rss_limit_mb=4096 -timeout=20 cgm
"$build/fuzz_pictures" -max_total_time="$seconds" -rss_limit_mb=4096 -timeout=20 cgm
"$build/fuzz_config" -max_total_time="$seconds" cfg
"$build/fuzz_text" -max_total_time="$seconds" -rss_limit_mb=4096 text
"$build/fuzz_fill" -max_total_time="$seconds" -rss_limit_mb=4096 fill
"$build/fuzz_cleartext" -max_total_time="$seconds" -rss_limit_mb=4096 cleartext
"$build/fuzz_images" -max_total_time="$seconds" -rss_limit_mb=4096 images
"$build/fuzz_fonts" -max_total_time="$seconds" -rss_limit_mb=4096 fonts
"$build/fuzz_objects" -max_total_time="$seconds" -rss_limit_mb=4096 -timeout=20 cgm
# The input file is removed whatever ends the fuzzer, a kill among them.
scratch=$(mktemp -d)
TMPDIR="$scratch" "$build/fuzz_viewer" -max_total_time=60 -rss_limit_mb=4096 cgm \
  > /dev/null 2>&1 &
fuzzer=$!
sleep 3
kill -9 "$fuzzer" 2>/dev/null || true
wait "$fuzzer" 2>/dev/null || true
for _ in $(seq 50); do [ -z "$(ls -A "$scratch")" ] && break; sleep 0.1; done
if [ -n "$(ls -A "$scratch")" ]; then
  echo "fuzz_viewer left its input file behind: $(ls -A "$scratch")"
  exit 1
fi
rmdir "$scratch"
echo "fuzzing: no failure in ${seconds} s per target"
