#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build TRENDAL (and, with
# --test, to run its tests; with --package, to make the Debian package).
# Only missing packages are installed.
set -euo pipefail
packages=(build-essential cmake pkg-config libsdl2-dev libpng-dev libcairo2-dev zlib1g-dev
          console-setup-linux hershey-fonts-data libcli11-dev nlohmann-json3-dev)
if [ "${1:-}" = "--test" ]; then
  packages+=(libgtest-dev libbenchmark-dev xvfb xdotool netpbm poppler-utils)
fi
# --package: what scripts/package.sh needs; --package-test: also what checks the package.
if [ "${1:-}" = "--package" ] || [ "${1:-}" = "--package-test" ]; then
  packages+=(dpkg-dev file librsvg2-bin)
fi
if [ "${1:-}" = "--package-test" ]; then
  packages+=(lintian desktop-file-utils appstream man-db)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
