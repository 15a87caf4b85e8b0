#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build TRENDAL (and, with
# --test, to run its tests; with --package, to make the Debian package;
# --web and --web-test for the browser edition; --fuzz to build the fuzz
# targets). Only missing packages are installed.
set -euo pipefail
packages=(build-essential cmake pkg-config libsdl2-dev libpng-dev libcairo2-dev zlib1g-dev
          console-setup-linux hershey-fonts-data libcli11-dev nlohmann-json3-dev)
if [ "${1:-}" = "--test" ]; then
  packages+=(libgtest-dev libbenchmark-dev xvfb xdotool netpbm poppler-utils)
fi
# --package: what scripts/package.sh needs (dpkg-buildpackage, and below the
# Build-Depends of debian/control); --package-test: also what checks the package.
package=no
if [ "${1:-}" = "--package" ] || [ "${1:-}" = "--package-test" ]; then
  package=yes
  packages+=(dpkg-dev)
fi
if [ "${1:-}" = "--package-test" ]; then
  packages+=(file lintian desktop-file-utils appstream man-db)
fi
# The browser edition (scripts/web.sh); its tests drive a browser (scripts/web-test.sh).
if [ "${1:-}" = "--web" ] || [ "${1:-}" = "--web-test" ]; then
  packages+=(emscripten python3)
fi
if [ "${1:-}" = "--web-test" ]; then
  packages+=(chromium)
  # A node and npm already on PATH (from another source) are taken as they are.
  command -v node >/dev/null || packages+=(nodejs)
  command -v npm >/dev/null || packages+=(npm)
fi
if [ "${1:-}" = "--fuzz" ]; then
  packages+=(clang libclang-rt-dev)  # libFuzzer and the sanitizers of clang
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
updated=no
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  updated=yes
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# The source package's own Build-Depends, exactly as debian/control lists
# them (without the test-only ones when DEB_BUILD_PROFILES has nocheck).
if [ "$package" = yes ]; then
  tree="$(cd "$(dirname "$0")/.." && pwd)"
  if ! dpkg-checkbuilddeps "$tree/debian/control" 2>/dev/null; then
    echo "Installing the Build-Depends of debian/control"
    [ "$updated" = yes ] || $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get build-dep -y -qq --no-install-recommends "$tree"
  fi
fi
