#!/usr/bin/env bash
# Installs the Debian packages the build needs, when missing: --run only what
# building and running the viewer needs, by default (--test) what the tests
# need as well, --checks also what the sanitizer and fuzzing builds need,
# --deb what checking the Debian package needs (lintian), --web what the web
# page's build needs (emscripten; nothing of the native build), --web-test
# that and the browser its test drives (Chromium and its WebDriver).
#
# When another package manager (apt, dpkg, an unattended upgrade) holds the
# package database, it waits for it, up to ten minutes, instead of failing.
set -euo pipefail

# What building and running the viewer needs (make run): the outline fonts'
# libraries (FreeType, fontconfig) and the fonts they find, the URW base 35
# (metric-compatible with the PostScript core fonts), DejaVu and Liberation
# (the generic families, Microsoft's names) and WenQuanYi Zen Hei (Chinese,
# Japanese and Korean) among them; cairo for the PDF and EPS outputs.
packages=(
  build-essential cmake pkg-config
  libpng-dev libsdl2-dev
  libtiff-dev libjpeg62-turbo-dev zlib1g-dev
  libfreetype-dev libfontconfig-dev libcairo2-dev
  fonts-urw-base35 fonts-dejavu-core fonts-liberation2 fonts-wqy-zenhei
)
case "${1:-}" in
  --run) ;;
  --deb) packages+=(lintian) ;;
  --web | --web-test)
    packages=(cmake emscripten python3)
    if [ "$1" = "--web-test" ]; then
      packages+=(chromium chromium-driver)
    fi
    ;;
  # The tests (make test) and, with --checks, the sanitizer and fuzzing
  # builds of CI as well.
  "" | --test | --checks)
    packages+=(
      libgtest-dev libgmock-dev googletest libbenchmark-dev
      python3 time
      plotutils parallel
      hershey-fonts-data console-setup-linux
      xvfb xauth x11-utils xdotool
      desktop-file-utils libxml2-utils man-db
      librsvg2-bin poppler-utils
    )
    if [ "${1:-}" = "--checks" ]; then
      packages+=(clang libclang-rt-14-dev valgrind)
    fi
    ;;
  *)
    echo "usage: install-deps.sh [--run | --test | --checks | --deb | --web | --web-test]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

# The locks apt and dpkg take: whether a process holds one now, as
# /proc/locks lists the locks held (by inode), without tools that may not
# be installed yet.
lock_files=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock
            /var/cache/apt/archives/lock)
lock_held() {
  local file inode
  for file in "${lock_files[@]}"; do
    [ -e "$file" ] || continue
    inode=$(stat -c %i "$file" 2>/dev/null) || continue
    if awk -v inode="$inode" '{ n = split($6, id, ":"); if (n == 3 && id[3] == inode) found = 1 }
                              END { exit found ? 0 : 1 }' /proc/locks 2>/dev/null; then
      return 0
    fi
  done
  return 1
}
# Waits while another package manager holds a lock, up to `lock_wait`
# seconds in all; apt-get itself waits as long for the dpkg lock
# (DPkg::Lock::Timeout), which covers one taken between the look and apt.
lock_wait=600
wait_for_locks() {
  local waited=0
  while lock_held; do
    if [ $waited -eq 0 ]; then
      echo "Waiting for another package manager to finish (up to $lock_wait s) ..."
    fi
    if [ $waited -ge $lock_wait ]; then
      echo "install-deps: the package database is still locked after $lock_wait s" >&2
      exit 1
    fi
    sleep 5
    waited=$((waited + 5))
  done
}

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
apt_options=(-o "DPkg::Lock::Timeout=$lock_wait")
wait_for_locks
$sudo apt-get "${apt_options[@]}" update -qq
wait_for_locks
$sudo apt-get "${apt_options[@]}" install -y -qq --no-install-recommends "${missing[@]}"
