#!/usr/bin/env bash
# The committed samples/sample.cgm is exactly what make-sample writes now.
set -eu
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

"$ZANT_BUILD/make-sample" "$tmp/sample.cgm"
if ! cmp "$tmp/sample.cgm" "$ZANT_SOURCE/samples/sample.cgm"; then
  echo "samples/sample.cgm is out of date; regenerate it with: build/make-sample samples/sample.cgm"
  exit 1
fi
echo "samples/sample.cgm is up to date"
