#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build TRENDAL (and, with
# --test, to run its tests; with --package, to make the Debian package;
# --web and --web-test for the browser edition; --fuzz to build the fuzz
# targets; --bench for bench/batch.sh; --cross ARCH... the cross compilers
# and qemu-user for scripts/cross-test.sh; --windows MinGW-w64, wine and what
# scripts/windows.sh fetches sources with). Only missing packages are installed.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
packages=(build-essential cmake pkg-config libsdl2-dev libpng-dev libcairo2-dev zlib1g-dev
          console-setup-linux hershey-fonts-data libcli11-dev nlohmann-json3-dev)
if [ "${1:-}" = "--test" ]; then
  packages+=(libgtest-dev libbenchmark-dev xvfb xdotool netpbm poppler-utils python3 clang-format)
fi
# --bench: what bench/batch.sh times trendal with and against.
if [ "${1:-}" = "--bench" ]; then
  packages+=(hyperfine python3 python3-numpy)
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
# --cross ARCH...: a cross compiler for each processor (its C library comes
# with it, under /usr/<triplet>) and qemu-user to run what it makes. The
# target's own libraries are no packages of this machine: cross-test.sh
# unpacks them into a folder of the build.
if [ "${1:-}" = "--cross" ]; then
  packages+=(qemu-user)
  for arch in "${@:2}"; do
    case "$arch" in
      aarch64) packages+=(g++-aarch64-linux-gnu) ;;
      armhf) packages+=(g++-arm-linux-gnueabihf) ;;
      i686) packages+=(g++-i686-linux-gnu) ;;
      s390x) packages+=(g++-s390x-linux-gnu) ;;
      *) echo "setup.sh: no cross compiler known for $arch (aarch64, armhf, i686, s390x)" >&2; exit 2 ;;
    esac
  done
fi
# --windows: the cross compiler for Windows, wine to run what it makes (the
# 64-bit wine alone: nothing here is 32-bit), dpkg-dev for apt-get source.
if [ "${1:-}" = "--windows" ]; then
  packages+=(g++-mingw-w64-x86-64-posix wine wine64 dpkg-dev xvfb xdotool x11-apps netpbm)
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
  # Another apt may be at work on this machine: its lock is waited for.
  $sudo apt-get -o DPkg::Lock::Timeout=300 update -qq
  updated=yes
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=300 install -y -qq --no-install-recommends "${missing[@]}"
fi
# The source package's own Build-Depends, exactly as debian/control lists
# them (without the test-only ones when DEB_BUILD_PROFILES has nocheck).
if [ "$package" = yes ]; then
  tree="$(trendal_root)"
  if ! dpkg-checkbuilddeps "$tree/debian/control" 2>/dev/null; then
    echo "Installing the Build-Depends of debian/control"
    [ "$updated" = yes ] || $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get build-dep -y -qq --no-install-recommends "$tree"
  fi
fi
