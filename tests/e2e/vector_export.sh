#!/usr/bin/env bash
# The vector outputs against the modern screen's PNGs: every corpus file
# (and the sample) exported as SVG and as PDF, rendered back with librsvg
# and poppler at the modern screen's size, and compared with
# `zant-export --size WxH --colour true --smooth` allowing anti-aliasing's
# differences (zant-png-near: a pixel matches one within a pixel of it). Every SVG
# is well-formed XML (xmllint); a PDF has a page a picture; pdftotext finds
# the text of the sample. ZANT_VECTOR_REPORT=1 prints each picture's share.
set -u
for tool in rsvg-convert pdftoppm pdfinfo pdftotext xmllint; do
  command -v "$tool" > /dev/null || { echo "SKIP: no $tool"; exit 77; }
done
size=640x480
# Thousandths of a picture's pixels that may differ beyond anti-aliasing.
limit=${ZANT_VECTOR_LIMIT:-20}
# Pictures that differ more, and why (looked at side by side):
allowance() {
  case "$1" in
    # a checkerboard pattern of cells about a pixel wide and hatches a pixel
    # apart: any phase between rasterisers flips whole cells
    */ESCAPE01.cgm) echo 80 ;;
    # PDF: a pattern of bits or cells is out of phase by part of a cell, as
    # cairo moves a tiling pattern's origin near the area it fills
    */INTSTL06.cgm|*/n05_markers_fills.cgm) echo 40 ;;
    *) echo "$limit" ;;
  esac
}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
status=0
files=("$ZANT_SOURCE/samples/sample.cgm")
if [ -d "$ZANT_CORPUS" ]; then
  while IFS= read -r -d '' file; do files+=("$file"); done \
    < <(find "$ZANT_CORPUS/" -name '*.cgm' -not -path '*/large/*' -print0 | sort -z)
fi
n=0
for file in "${files[@]}"; do
  n=$((n + 1))
  dir="$out/$n"
  mkdir -p "$dir/png" "$dir/svg" "$dir/pdf"
  timeout 120 "$ZANT_BUILD/zant-export" --out "$dir/png" --size $size --colour true --smooth "$file" \
    > /dev/null 2>&1 || continue  # not a file the converter takes: its own test says so
  if ! timeout 120 "$ZANT_BUILD/zant-export" --out "$dir/svg" --size $size --format svg "$file" \
       > /dev/null 2> "$dir/svg.err"; then
    echo "FAIL: $file: SVG export failed: $(head -2 "$dir/svg.err")"; status=1; continue
  fi
  if ! timeout 120 "$ZANT_BUILD/zant-export" --out "$dir/pdf" --size $size --format pdf "$file" \
       > /dev/null 2> "$dir/pdf.err"; then
    echo "FAIL: $file: PDF export failed: $(head -2 "$dir/pdf.err")"; status=1; continue
  fi
  allowed=$(allowance "$file")
  pngs=$(find "$dir/png" -name '*.png' | wc -l)
  pdf=$(find "$dir/pdf" -name '*.pdf' | head -1)
  pages=$(pdfinfo "$pdf" 2> /dev/null | awk '/^Pages:/ {print $2}')
  [ "$pages" = "$pngs" ] || { echo "FAIL: $file: $pngs pictures, $pages PDF pages"; status=1; }
  pdftoppm -r 72 -png "$pdf" "$dir/pdf/page" 2> /dev/null
  page=0
  for png in $(find "$dir/png" -name '*.png' | sort); do
    page=$((page + 1))
    base=$(basename "$png" .png)
    svg="$dir/svg/$base.svg"
    if ! xmllint --noout "$svg" 2> "$dir/xml.err"; then
      echo "FAIL: $svg: not well-formed: $(head -2 "$dir/xml.err")"; status=1; continue
    fi
    rsvg-convert -w ${size%x*} -h ${size#*x} "$svg" -o "$dir/svg/$base.png" 2> /dev/null
    rendered=$(ls "$dir/pdf/" | grep -E "^page-0*$page\.png$" | head -1)
    for back in "$dir/svg/$base.png" "$dir/pdf/$rendered"; do
      share=$("$ZANT_BUILD/zant-png-near" "$png" "$back")
      if [ "${ZANT_VECTOR_REPORT:-0}" = 1 ]; then echo "$share $file $base ${back##*.}/${back##*/}"; fi
      case "$share" in
        ''|*[!0-9]*) echo "FAIL: $file picture $page: ${back##*/}: $share"; status=1 ;;
        *) [ "$share" -le "$allowed" ] || { echo "FAIL: $file picture $page: ${back##*/} differs ($share/1000)"; status=1; } ;;
      esac
    done
  done
done
# The sample's texts are found in its PDF.
pdftotext "$out/1/pdf/sample.pdf" - | grep -q "ZANT sample, page 3 of 8" \
  || { echo "FAIL: pdftotext does not find the sample's text"; status=1; }
grep -q ">ZANT sample, page 3 of 8</text>" "$out/1/svg/sample-003.svg" \
  || { echo "FAIL: the SVG does not keep the sample's text"; status=1; }
echo "$n files exported as SVG and PDF"
exit $status
