#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build TRENDAL (and, with
# --test, to run its tests; with --fuzz, to build the fuzz targets). Only
# missing packages are installed.
set -euo pipefail
packages=(build-essential cmake pkg-config libsdl2-dev libpng-dev libcairo2-dev zlib1g-dev
          console-setup-linux hershey-fonts-data libcli11-dev)
if [ "${1:-}" = "--test" ]; then
  packages+=(libgtest-dev libbenchmark-dev xvfb xdotool netpbm poppler-utils)
fi
if [ "${1:-}" = "--fuzz" ]; then
  packages+=(clang libclang-rt-dev)  # libFuzzer and the sanitizers of clang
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
