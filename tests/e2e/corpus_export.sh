#!/usr/bin/env bash
# zant-export on every corpus file: each run ends in bounded time; a binary
# CGM file gives at least one picture, status 0 and nothing on standard error,
# any other file status 1 and the message that says so. A second run zooms, pans and zooms out on each file (but the
# large ones, whose time goes into writing their pictures).
set -u
if [ ! -d "$ZANT_CORPUS" ]; then echo "SKIP: no corpus at $ZANT_CORPUS"; exit 77; fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
status=0
count=0
while IFS= read -r -d '' file; do
  count=$((count + 1))
  scripts=("" "KP+,KP+,Left,Down,Right,Up,KP-,KP-")
  case "$file" in */large/*) scripts=(""); esac
  for keys in "${scripts[@]}"; do
    dir="$out/$count"
    rm -rf "$dir"
    mkdir -p "$dir"
    timeout 60 "$ZANT_BUILD/zant-export" --out "$dir" ${keys:+--keys "$keys"} "$file" \
      > "$dir/stdout" 2> "$dir/stderr"
    rc=$?
    if grep -q "is not a CGM file" "$dir/stderr"; then
      [ $rc -eq 1 ] || { echo "FAIL: $file (keys '$keys'): not a CGM file, status $rc"; status=1; }
    elif [ $rc -ne 0 ]; then
      echo "FAIL: $file (keys '$keys'): status $rc"; head -5 "$dir/stderr"; status=1
    elif [ -s "$dir/stderr" ]; then
      echo "FAIL: $file (keys '$keys'): wrote to standard error:"; head -5 "$dir/stderr"; status=1
    elif [ -z "$(find "$dir" -name '*.png' -print -quit)" ]; then
      echo "FAIL: $file (keys '$keys'): no picture"; status=1
    fi
  done
done < <(find "$ZANT_CORPUS/" -name '*.cgm' -print0 | sort -z)
echo "$count corpus files exported"
[ "$count" -gt 0 ] || status=1
exit $status
