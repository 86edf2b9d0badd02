#!/usr/bin/env bash
# Builds the Debian package (make deb), checks it with lintian (no error
# and no warning may be left but those the package overrides, each with
# its reason), installs it into this system with dpkg, runs the installed
# programs, checks that the package declares its dependencies, and removes
# it again. It changes the system, so it is not
# part of the test suite: run it as root or with sudo, on a machine where
# the zant package is not installed otherwise (`make check-deb`).
#
#   scripts/check-deb.sh [BUILD-DIRECTORY]     (default: build)
set -u

cd "$(dirname "$0")/.." || exit 1
repo=$(pwd)
build=${1:-build}
status=0
fail() { echo "FAIL: $*"; status=1; }

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "check-deb: needs root or sudo to install the package" >&2
    exit 1
  fi
  sudo="sudo"
fi
if ! command -v dpkg >/dev/null 2>&1; then
  echo "check-deb: dpkg is missing; this check is for Debian systems" >&2
  exit 1
fi
if dpkg-query -W -f='${Status}' zant 2>/dev/null | grep -q 'install ok installed'; then
  echo "check-deb: a zant package is installed already ($(dpkg-query -W -f='${Version}' zant));" \
       "remove it first (dpkg -r zant)" >&2
  exit 1
fi

echo "== make deb"
if ! make deb BUILD="$build"; then
  echo "check-deb: make deb failed" >&2
  exit 1
fi
deb=$(ls -t "$build"/zant_*.deb 2>/dev/null | head -n 1)
if [ -z "$deb" ]; then
  echo "check-deb: no zant_*.deb in $build" >&2
  exit 1
fi
version=$(dpkg-deb -f "$deb" Version)
upstream=${version%-*}
echo "== $deb (version $version)"
[ "$(dpkg-deb -f "$deb" Package)" = zant ] || fail "the package is not named zant"
[ "$(dpkg-deb -f "$deb" Section)" = graphics ] || fail "the package's section is not graphics"
maintainer=$(dpkg-deb -f "$deb" Maintainer)
[ -n "$maintainer" ] || fail "the package has no Maintainer"
case $maintainer in *example.org*|*example.com*|*.example\>*|*placeholder*) fail "the Maintainer is a placeholder: $maintainer" ;; esac
# The manual pages are gzipped, the copyright file and the changelog are there.
contents=$(dpkg-deb -c "$deb")
for page in zant-export.1.gz zant-thumbnail.1.gz zant.1.gz; do
  printf '%s\n' "$contents" | grep -q "/usr/share/man/man1/$page\$" || fail "the package has no $page"
done
printf '%s\n' "$contents" | grep -q '/usr/share/man/man1/.*\.1$' && fail "the package has a manual page not gzipped"
for path in /usr/share/doc/zant/copyright /usr/share/doc/zant/changelog.Debian.gz \
            /usr/share/icons/hicolor/scalable/apps/zant.svg; do
  printf '%s\n' "$contents" | grep -q "\.$path\$" || fail "the package has no $path"
done

# lintian: errors and warnings fail the check; what the package overrides
# (usr/share/lintian/overrides/zant) says why.
echo "== lintian $deb"
if ! command -v lintian >/dev/null 2>&1; then
  fail "lintian is missing (scripts/install-deps.sh --deb installs it)"
else
  lintian_log=$(mktemp)
  lintian --fail-on error,warning --display-info "$deb" > "$lintian_log" 2>&1
  lintian_status=$?
  grep -v '^running with root privileges' "$lintian_log"
  rm -f "$lintian_log"
  [ $lintian_status -eq 0 ] || fail "lintian found errors or warnings (status $lintian_status)"
fi

work=$(mktemp -d)
installed=0
cleanup() {
  if [ $installed -eq 1 ]; then
    echo "== dpkg -r zant"
    $sudo dpkg -r zant > "$work/remove.log" 2>&1 || { echo "FAIL: dpkg -r zant:"; cat "$work/remove.log"; }
  fi
  rm -rf "$work"
}
trap cleanup EXIT

echo "== dpkg -i"
if ! $sudo dpkg -i "$deb" > "$work/install.log" 2>&1; then
  cat "$work/install.log"
  # Missing dependencies leave the package unconfigured; apt can add them.
  echo "dpkg -i failed; trying apt-get -f install for the dependencies"
  installed=1
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get install -f -y -qq --no-install-recommends > "$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; echo "check-deb: the package could not be installed" >&2; exit 1; }
fi
installed=1
dpkg-query -W -f='${Status}' zant 2>/dev/null | grep -q 'install ok installed' ||
  { echo "check-deb: zant is not installed after dpkg -i" >&2; exit 1; }

# The declared dependencies.
depends=$(dpkg -s zant | sed -n 's/^Depends: //p')
echo "Depends: $depends"
[ -n "$depends" ] || fail "dpkg -s zant shows no Depends line"
case $depends in *libpng*) ;; *) fail "Depends does not name libpng" ;; esac
case $depends in *libc6*) ;; *) fail "Depends does not name libc6" ;; esac
case $depends in *fonts-urw-base35*) ;; *) fail "Depends does not name fonts-urw-base35" ;; esac

# The installed programs.
out=$(/usr/bin/zant-export --version </dev/null 2>&1)
echo "/usr/bin/zant-export --version: $out"
[ "$out" = "zant-export (ZANT) $upstream" ] || fail "zant-export --version printed \"$out\""

mkdir -p "$work/png" "$work/home"
export HOME="$work/home" XDG_CONFIG_HOME=
(cd "$work" && /usr/bin/zant-export --out "$work/png" "$repo/samples/sample.cgm" </dev/null) \
  > "$work/export.log" 2>&1
rc=$?
count=$(find "$work/png" -name 'sample-*.png' | wc -l)
echo "/usr/bin/zant-export --out TMP samples/sample.cgm: status $rc, $count PNG files"
[ $rc -eq 0 ] || { fail "zant-export on the sample: status $rc"; cat "$work/export.log"; }
[ "$count" -ge 1 ] || fail "zant-export wrote no PNG"
[ -s "$work/png/sample-001.png" ] || fail "no sample-001.png"
if command -v file >/dev/null 2>&1; then
  file "$work/png/sample-001.png" | grep -q 'PNG image data' || fail "sample-001.png is not a PNG"
fi

if [ -x /usr/bin/zant ]; then
  out=$(/usr/bin/zant --version </dev/null 2>&1)
  echo "/usr/bin/zant --version: $out"
  [ "$out" = "zant (ZANT) $upstream" ] || fail "zant --version printed \"$out\""
  listing=$(cd "$work" && /usr/bin/zant -? "$repo/samples/sample.cgm" </dev/null | cat)
  printf '%s\n' "$listing" | grep -q '^ Begin Metafile "' || fail "zant -? did not list the sample"
fi

# The other files, where a user looks for them.
for path in /usr/share/man/man1/zant-export.1.gz /usr/share/man/man1/zant-thumbnail.1.gz \
            /usr/share/bash-completion/completions/zant-export /usr/share/doc/zant/changelog.Debian.gz \
            /usr/share/mime/packages/zant.xml /usr/share/doc/zant/README.md \
            /usr/share/doc/zant/copyright /usr/share/thumbnailers/zant.thumbnailer /usr/bin/zant-thumbnail; do
  [ -f "$path" ] || fail "$path is missing"
done
if [ -x /usr/bin/zant ]; then
  for path in /usr/share/man/man1/zant.1.gz /usr/share/applications/zant.desktop \
              /usr/share/bash-completion/completions/zant; do
    [ -f "$path" ] || fail "$path is missing"
  done
fi
if command -v man >/dev/null 2>&1; then
  man -w zant-export >/dev/null 2>&1 || fail "man does not find zant-export"
fi
grep -q '^License: Expat' /usr/share/doc/zant/copyright 2>/dev/null || fail "the copyright file names no MIT (Expat) licence"
grep -q 'Dr. A. V. Hershey' /usr/share/doc/zant/copyright 2>/dev/null || fail "the copyright file lacks the Hershey fonts' notice"
/usr/bin/zant-thumbnail -s 128 "$repo/samples/sample.cgm" "$work/thumb.png" </dev/null 2>"$work/thumb.err" ||
  { fail "the installed zant-thumbnail failed"; cat "$work/thumb.err"; }
/usr/bin/zant-thumbnail --help </dev/null > "$work/thumb-help.txt" 2>&1 ||
  fail "the installed zant-thumbnail --help did not end with status 0"
grep -q '^usage: zant-thumbnail ' "$work/thumb-help.txt" || fail "zant-thumbnail --help printed no usage"

# Removal leaves nothing of the programs behind.
$sudo dpkg -r zant > "$work/remove.log" 2>&1 || { fail "dpkg -r zant:"; cat "$work/remove.log"; }
installed=0
if dpkg-query -W -f='${Status}' zant 2>/dev/null | grep -q 'install ok installed'; then
  fail "zant is still installed after dpkg -r"
fi
[ ! -e /usr/bin/zant-export ] || fail "/usr/bin/zant-export is still there after dpkg -r"
[ ! -e /usr/bin/zant ] || fail "/usr/bin/zant is still there after dpkg -r"
[ ! -e /usr/bin/zant-thumbnail ] || fail "/usr/bin/zant-thumbnail is still there after dpkg -r"
[ ! -e /usr/share/thumbnailers/zant.thumbnailer ] || fail "the thumbnailer entry is still there after dpkg -r"

if [ $status -eq 0 ]; then
  echo "check-deb: PASS ($deb installed, run and removed)"
else
  echo "check-deb: FAILED"
fi
exit $status
