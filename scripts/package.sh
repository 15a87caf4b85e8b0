#!/usr/bin/env bash
# Installs what is missing and makes TRENDAL's Debian packages as a
# distribution does, with dpkg-buildpackage -us -uc (debian/), from a clean
# copy of the tree in build-deb/trendal-<version>/: the source package
# (build-deb/trendal_<version>.dsc and .tar.xz) and the binary package, whose
# build runs the test suite first (not with DEB_BUILD_OPTIONS=nocheck). The
# binary package is copied to build/trendal_<version>_<arch>.deb; beside it
# goes build/trendal-screenshot.png, the fitted sample on a VGA screen drawn
# by the packaged program, for publishing with it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
cd "$(trendal_root)"
# nocheck also drops the test-only build dependencies (the nocheck profile).
case " ${DEB_BUILD_OPTIONS:-} " in
  *" nocheck "*) export DEB_BUILD_PROFILES="${DEB_BUILD_PROFILES:+$DEB_BUILD_PROFILES }nocheck" ;;
esac
trendal_setup --package
version="$(dpkg-parsechangelog -S Version)"
arch="$(dpkg --print-architecture)"
out=build-deb
src="$out/trendal-$version"
rm -rf "$out"
mkdir -p "$src" build

# The tree as git sees it (tracked files and new ones it does not ignore);
# outside git, the tree without its build folders.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard |
    tar --null -T - --ignore-failed-read -cf - | tar -C "$src" -xf -
else
  tar --exclude=./build --exclude='./build-*' --exclude=./web/test/node_modules -cf - . |
    tar -C "$src" -xf -
fi

(cd "$src" && dpkg-buildpackage -us -uc -j"$jobs")

deb="$out/trendal_${version}_${arch}.deb"
cp "$deb" build/
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
"$root/usr/bin/trendal" --headless --keys "e s d Esc o Esc" --screenshot build/trendal-screenshot.png
echo "Source package: $out/trendal_${version}.dsc"
echo "Package: build/${deb##*/}"
