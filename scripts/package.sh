#!/usr/bin/env bash
# Installs what is missing, builds TRENDAL in Release for /usr with Debian's
# build flags and makes the Debian package build/trendal_<version>_<arch>.deb
# (CPack; dependencies found by dpkg-shlibdeps). Beside it goes
# build/trendal-screenshot.png, the screenshot the AppStream metadata names.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --package
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cppflags="$(dpkg-buildflags --get CPPFLAGS)"
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_C_FLAGS="$cppflags $(dpkg-buildflags --get CFLAGS)" \
  -DCMAKE_CXX_FLAGS="$cppflags $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >/dev/null
cmake --build build-release -j"$(nproc)"
rm -f build-release/trendal_*.deb
(cd build-release && cpack -G DEB)
mkdir -p build
deb="$(ls build-release/trendal_*.deb)"
cp "$deb" build/
./build-release/trendal --headless --keys "e s d Esc o Esc" --screenshot build/trendal-screenshot.png
echo "Package: build/${deb##*/}"
