#!/usr/bin/env bash
# Exit statuses, standard output and standard error of both programs, one
# row a case: missing files, directories, files that are not CGM (clear
# text without element terminators among them), files cut
# short with and without pictures, unknown options, standard input, two
# inputs of the same name.
set -u
build=${ZANT_BUILD:?ZANT_BUILD is not set}
source=${ZANT_SOURCE:?ZANT_SOURCE is not set}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
export HOME="$work/home" XDG_CONFIG_HOME=
failures=0

cp "$source/samples/sample.cgm" a.cgm
head -c 3000 a.cgm > cut.cgm      # ends inside the second picture
head -c 60 a.cgm > head.cgm       # ends before the first picture
printf 'not a metafile\n' > notes.txt
# Clear text whose elements end at the lines rather than at ';'.
printf 'BEGMF "lines"\nBEGPIC "p"\nBEGPICBODY\nLINE 0 0 100 100\nENDPIC\nENDMF\n' > lines.cgm
mkdir -p sub one two
cp a.cgm one/plot.cgm
cp a.cgm two/plot.cgm

# Each row: program | arguments | standard input | status | standard output
# (empty, "any" or a line it holds) | standard error, line by line ("" none),
# with @OUT for the output directory.
rows=(
  "zant|-? missing.cgm|-|1||\nSource File missing.cgm Not Found"
  "zant|-? sub|-|1||\n sub is a directory, not a CGM file"
  "zant|-? notes.txt|-|1||\n notes.txt is not a CGM file (it looks like text)"
  "zant|-? cut.cgm|-|0| Begin Metafile \"ZANT SAMPLE\"|"
  "zant|-? head.cgm|-|0| Begin Metafile \"ZANT SAMPLE\"|"
  "zant|-zzz -v99 -? a.cgm|-|0| Begin Metafile \"ZANT SAMPLE\"|zant: warning: unknown option \"-zzz\" (ignored)\nzant: warning: \"-v99\": colour discrimination is 1 to 25; 25 is used"
  "zant|-? -|a.cgm|0|ZANT Version 1.42|zant: warning: \"-\" ignored: the viewer reads no standard input (zant-export - does)"
  "zant|-? one/plot.cgm two/plot.cgm|  |0| Begin Metafile \"ZANT SAMPLE\"|"
  "zant-export|missing.cgm|-|1||zant-export: missing.cgm: No such file or directory"
  "zant-export|sub|-|1||zant-export: sub: Is a directory"
  "zant-export|notes.txt|-|1||zant-export: notes.txt is not a CGM file (it looks like text)"
  "zant-export|cut.cgm|-|0||zant-export: cut.cgm: warning: the file ends inside picture 2 (written as far as it goes); 2 pictures written"
  "zant-export|head.cgm|-|1||zant-export: head.cgm: warning: the file ends before its END METAFILE; 0 pictures written"
  "zant-export|-zzz a.cgm|-|0||zant-export: warning: unknown option \"-zzz\" (ignored)"
  "zant-export|-|a.cgm|0||"
  "zant-export|-|notes.txt|1||zant-export: standard input is not a CGM file (it looks like text)"
  "zant-export|one/plot.cgm two/plot.cgm|-|1||zant-export: two/plot.cgm: not converted: its pictures would have the names of those of one/plot.cgm (@OUT/plot-001.png); --name '%d-%f-%p.png' names them apart by their directories"
  "zant-export|--name %d-%f-%p.png one/plot.cgm two/plot.cgm|-|0||"
  "zant-export|--info head.cgm|-|0| Number of Pictures 0|"
  "zant|-? lines.cgm|-|1||\n lines.cgm looks like a clear-text CGM file without element terminators"
  "zant-export|lines.cgm|-|1||zant-export: lines.cgm looks like a clear-text CGM file without element terminators"
  "zant-export|-|lines.cgm|1||zant-export: standard input looks like a clear-text CGM file without element terminators"
)
[ -x "$build/zant" ] || echo "note: zant is not built; its rows are skipped"
n=0
for row in "${rows[@]}"; do
  n=$((n + 1))
  IFS='|' read -r program arguments input status stdout stderr <<<"$row"
  [ -x "$build/$program" ] || continue
  out="$work/out$n"
  rm -rf "$out"
  extra=()
  [ "$program" = zant-export ] && extra=(--out "$out")
  read -r -a args <<<"$arguments"
  if [ "$input" = "-" ]; then
    "$build/$program" "${extra[@]}" "${args[@]}" </dev/null >"$work/stdout" 2>"$work/stderr"
  elif [ -f "$input" ]; then
    "$build/$program" "${extra[@]}" "${args[@]}" <"$input" >"$work/stdout" 2>"$work/stderr"
  else
    printf '%s' "$input" | "$build/$program" "${extra[@]}" "${args[@]}" >"$work/stdout" 2>"$work/stderr"
  fi
  rc=$?
  label="$program $arguments"
  [ "$rc" -eq "$status" ] || { echo "FAIL $label: status $rc, expected $status"; failures=$((failures + 1)); }
  expected_err=$(printf '%b' "${stderr//@OUT/$out}")
  if [ "$(cat "$work/stderr")" != "$expected_err" ]; then
    echo "FAIL $label: standard error:"; sed 's/^/  /' "$work/stderr"; failures=$((failures + 1))
  fi
  if [ -z "$stdout" ]; then
    [ -s "$work/stdout" ] && { echo "FAIL $label: standard output: $(head -c 200 "$work/stdout")"; failures=$((failures + 1)); }
  elif ! grep -qxF -- "$stdout" "$work/stdout"; then
    echo "FAIL $label: no line \"$stdout\" on standard output"; failures=$((failures + 1))
  fi
done

# What standard input and the directory field wrote.
[ -f "$work/out15/stdin-001.png" ] || { echo "FAIL: standard input gave no stdin-001.png"; failures=$((failures + 1)); }
[ -f "$work/out18/one-plot-001.png" ] && [ -f "$work/out18/two-plot-001.png" ] ||
  { echo "FAIL: --name %d-%f-%p.png: $(ls "$work/out18" | head -3)"; failures=$((failures + 1)); }
# A listing ends its line.
"$build/zant-export" -? a.cgm | tail -c 1 | od -An -c | grep -q '\\n' ||
  { echo "FAIL: the listing does not end with a newline"; failures=$((failures + 1)); }

[ "$failures" -eq 0 ] || exit 1
echo "exit statuses: all as expected"
