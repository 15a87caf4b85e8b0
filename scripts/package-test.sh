#!/usr/bin/env bash
# Makes the source and binary packages (scripts/package.sh, dpkg-buildpackage
# with the test suite) and checks them without touching the system: the
# source package holds the tree and nothing else, the binary package's fields
# and dependencies, its files (the list the package has had from the start)
# and their modes in a temporary unpacked copy, lintian on the .dsc, .changes
# and .deb (no errors, no warnings), desktop-file-validate, appstreamcli
# --pedantic, the man page, and the unpacked program run headless from an
# empty folder, which must find its help and draw what the build's own
# program draws.
#
# With --install (for throwaway machines such as CI, as root) it also installs
# the package with dpkg -i, runs trendal from /tmp, reads `man trendal`,
# removes the package with dpkg -r and fails if any of its files is left.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
cd "$(trendal_root)"
install=no
[ "${1:-}" = "--install" ] && install=yes

fail() { echo "package-test: FAIL: $*" >&2; exit 1; }
ok() { echo "package-test: ok: $*"; }

trendal_setup --package-test
bash scripts/package.sh
version="$(sed -n 's/^project(trendal VERSION \([^ ]*\) .*/\1/p' CMakeLists.txt)"
[ "$(dpkg-parsechangelog -S Version)" = "$version" ] ||
  fail "debian/changelog is at $(dpkg-parsechangelog -S Version), CMakeLists.txt at $version"
arch="$(dpkg --print-architecture)"
deb="build/trendal_${version}_${arch}.deb"
dsc="build-deb/trendal_${version}.dsc"
changes="build-deb/trendal_${version}_${arch}.changes"
for f in "$deb" "$dsc" "$changes"; do [ -f "$f" ] || fail "$f was not made"; done
ok "$deb ($(stat -c %s "$deb") bytes), $dsc, $changes"

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# Control fields. The dependencies are run-time libraries only, and every
# library the program loads comes from one of them.
[ "$(dpkg-deb -f "$deb" Package)" = trendal ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version is not $version"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "architecture"
depends="$(dpkg-deb -f "$deb" Depends)" recommends="$(dpkg-deb -f "$deb" Recommends)"
echo "Depends: $depends"
echo "Recommends: $recommends"
case "$depends" in *-dev*) fail "a -dev package among the dependencies" ;; esac
root="$tmp/root"
dpkg-deb -x "$deb" "$root"

# The source package: native, and its tarball holds the tree as git has it
# (dpkg-source leaves out .gitignore), no build folder or other litter.
grep -qx 'Format: 3.0 (native)' "$dsc" || fail "$dsc is not 3.0 (native)"
tarball="build-deb/trendal_${version}.tar.xz"
tar -tJf "$tarball" | sed -n "s#^trendal-$version/##p" | grep -v '/$' | grep -v '^$' | sort >"$tmp/source.txt"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files --cached --others --exclude-standard | grep -vx .gitignore | sort >"$tmp/tree.txt"
  diff "$tmp/tree.txt" "$tmp/source.txt" >"$tmp/source.diff" || { cat "$tmp/source.diff"; fail "the source package is not the tree"; }
  ok "source package: 3.0 (native), the $(wc -l <"$tmp/source.txt") files of the tree"
else
  grep -qE '^(build|build-[^/]*|obj-[^/]*)/' "$tmp/source.txt" && fail "a build folder in the source package"
  ok "source package: 3.0 (native), $(wc -l <"$tmp/source.txt") files, no build folder"
fi
bin="$root/usr/bin/trendal"
# The package that owns the library file PATH must be among the dependencies
# (or the recommended packages, for what the program does without).
dependedon() {  # LIBRARY PATH [HOW [FIELD]]
  local owner field="${4:-$depends}"
  owner="$(dpkg -S "$(realpath "$2")" 2>/dev/null || dpkg -S "$2")"
  owner="${owner%%:*}"
  [[ ", $field," == *", $owner "* || ", $field," == *", $owner,"* ]] ||
    fail "$1${3:-} comes from $owner, which the package does not ${4:+recommend}${4:-depend on}"
}
for lib in $(objdump -p "$bin" | awk '$1 == "NEEDED" { print $2 }'); do
  path="$(ldd "$bin" | awk -v l="$lib" '$1 == l { print $3 }')"
  [ -n "$path" ] || fail "$lib not found"
  dependedon "$lib" "$path"
done
# The libraries the program loads by name when it needs them (the window's
# SDL2, the PDF pages' cairo; debian/control names their packages, which
# dpkg-shlibdeps cannot see): each still named in the program, and the
# package it comes from among the dependencies (cairo's recommended).
for lib in libSDL2-2.0.so.0 libcairo.so.2; do
  grep -qaF "$lib" "$bin" || fail "the program no longer loads $lib: update this list and debian/control"
  # (awk reads to the end: ldconfig's list can pass a pipe's 64 KiB, and an
  # awk that left early would make it die of SIGPIPE, failing the pipeline)
  path="$(ldconfig -p | awk -v l="$lib" '$1 == l && !found { print $NF; found = 1 }')"
  [ -n "$path" ] || fail "$lib not found"
  if [ "$lib" = libcairo.so.2 ]; then
    dependedon "$lib" "$path" " (loaded when needed)" "$recommends"
  else
    dependedon "$lib" "$path" " (loaded when needed)"
  fi
done
ok "dependencies: run-time libraries only, one for each library linked or loaded when needed"

# Files where Debian wants them, owned by root, 0755 directories and
# programs, 0644 data: the files the package has had from the start, the
# metainfo named by the AppStream id of debian/control, and their folders,
# no more.
appid="$(sed -n 's/^X-Appstream-Id: *//p' debian/control)"
metainfo="$root/usr/share/metainfo/$appid.metainfo.xml"
expected=(usr/bin/trendal usr/share/trendal/trendal.hlp usr/share/trendal/trendal-en.hlp usr/share/man/man1/trendal.1.gz
          usr/share/applications/trendal.desktop usr/share/icons/hicolor/scalable/apps/trendal.svg
          usr/share/doc/trendal/copyright usr/share/doc/trendal/changelog.gz
          "usr/share/metainfo/$appid.metainfo.xml")
for size in 16 22 24 32 48 64 128 256; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/trendal.png")
done
for f in "${expected[@]}"; do [ -f "$root/$f" ] || fail "/$f missing"; done
for f in "${expected[@]}"; do
  while [ "$f" != . ]; do echo "$f"; f="$(dirname "$f")"; done
done | sort -u >"$tmp/expected.txt"
dpkg-deb -c "$deb" | awk '{ print $6 }' | sed -e 's#^\./##' -e 's#/$##' | grep -v '^$' | sort >"$tmp/files.txt"
diff "$tmp/expected.txt" "$tmp/files.txt" >"$tmp/files.diff" || { cat "$tmp/files.diff"; fail "the package's files are not the expected ones"; }
dpkg-deb -c "$deb" | awk '$2 != "root/root" { exit 1 }' || fail "a file not owned by root"
bad="$(cd "$root" && find . \( -type d ! -perm 0755 \) -o \( -type f ! -path ./usr/bin/trendal ! -perm 0644 \))"
[ -z "$bad" ] || fail "wrong modes: $bad"
[ "$(stat -c %a "$bin")" = 755 ] || fail "program mode"
for size in 16 22 24 32 48 64 128 256; do
  file "$root/usr/share/icons/hicolor/${size}x${size}/apps/trendal.png" | grep -q "PNG image data, $size x $size," ||
    fail "the ${size}x${size} icon"
done
ok "the ${#expected[@]} files and their folders, no more, modes 0755/0644, owner root"

# The binary: stripped, no RPATH, and looking for its help under /usr.
readelf -S "$bin" | grep -q '\.symtab' && fail "the program is not stripped"
readelf -d "$bin" | grep -qE 'RPATH|RUNPATH' && fail "the program has an RPATH"
ok "program stripped, no RPATH"

# Compressed files: gzip -9 without a name or time stamp (header flags and
# mtime all zero).
for f in usr/share/man/man1/trendal.1.gz usr/share/doc/trendal/changelog.gz; do
  gzip -t "$root/$f" || fail "/$f is not gzip"
  [ "$(od -An -tx1 -j3 -N5 "$root/$f" | tr -d ' \n')" = 0000000000 ] || fail "/$f has a name or time stamp"
done
ok "man page and changelog compressed without name or time stamp"

# lintian on the source package, the upload and the binary package, with
# every tag shown: no error and no warning may stand; the info and pedantic
# tags left are printed.
out="$tmp/lintian.txt"
lintian --fail-on error,warning --display-info --pedantic "$dsc" "$changes" "$deb" >"$out" 2>&1 ||
  { cat "$out"; fail "lintian reports errors or warnings"; }
grep -v 'running with root privileges' "$out" | sort -u || true
ok "lintian: no errors, no warnings ($(grep -c '^[IP]:' "$out" || true) info and pedantic tags)"

desktop="$root/usr/share/applications/trendal.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
grep -qx 'Icon=trendal' "$desktop" || fail "the desktop entry names no icon trendal"
appstreamcli validate --pedantic --no-net --explain "$metainfo" >"$tmp/appstream.txt" 2>&1 ||
  { cat "$tmp/appstream.txt"; fail "appstreamcli validate"; }
grep -q '^[EWIP]:' "$tmp/appstream.txt" && { cat "$tmp/appstream.txt"; fail "appstreamcli validate --pedantic is not clean"; }
grep -q "<id>$appid</id>" "$metainfo" || fail "the metainfo's id is not $appid"
grep -q '<launchable type="desktop-id">trendal.desktop</launchable>' "$metainfo" || fail "launchable"
grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "the metainfo names no MIT project licence"
# No placeholder address where the field can be left out: the home page and
# the screenshot are given only when they are real.
grep -q 'example\.org' "$metainfo" && fail "a placeholder address in the metainfo"
dpkg-deb -f "$deb" Homepage | grep -q 'example\.org' && fail "a placeholder home page"
grep -q '^License: MIT$' "$root/usr/share/doc/trendal/copyright" || fail "the copyright file names no MIT licence"
ok "desktop entry valid, AppStream metadata clean with --pedantic, licence MIT, no placeholder address"

MANWIDTH=80 man -l "$root/usr/share/man/man1/trendal.1.gz" >"$tmp/man.txt" 2>"$tmp/man.err" || fail "man -l"
[ ! -s "$tmp/man.err" ] || { cat "$tmp/man.err"; fail "man -l warns"; }
grep -q '^NAME' "$tmp/man.txt" && grep -q 'trendal' "$tmp/man.txt" || fail "the man page does not render"
ok "man page renders ($(wc -l <"$tmp/man.txt") lines)"

# The unpacked program from an empty folder: the help it shows is the one
# installed beside it, the same screen the build's own program shows; without
# the installed help file the screen differs, so the comparison tells. The
# runs below speak Polish, whatever the locale of the machine, and the
# English edition (--lang en) finds its own help file the same way.
unset LC_ALL LC_MESSAGES LANG LANGUAGE
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target trendal >/dev/null
mkdir "$tmp/empty"
shot() {  # program, keys, screenshot, more options
  (cd "$tmp/empty" && "$1" --headless --keys "$2" --screenshot "$3" "${@:4}") || fail "$1 --keys '$2' ${*:4}"
}
shot "$PWD/build/trendal" "h" "$tmp/help.png"
for keys in "h" "h PgDn" "e s d Esc o Esc"; do
  shot "$bin" "$keys" "$tmp/package.png"
  shot "$PWD/build/trendal" "$keys" "$tmp/build.png"
  cmp -s "$tmp/package.png" "$tmp/build.png" || fail "keys '$keys': the packaged program draws another screen"
done
mv "$root/usr/share/trendal/trendal.hlp" "$tmp/trendal.hlp"
shot "$bin" "h" "$tmp/nohelp.png"
mv "$tmp/trendal.hlp" "$root/usr/share/trendal/trendal.hlp"
shot "$bin" "h" "$tmp/package.png"
cmp -s "$tmp/nohelp.png" "$tmp/package.png" && fail "the help screen is the same without the help file"
for keys in "h" "h PgDn"; do
  shot "$bin" "$keys" "$tmp/package.png" --lang en
  shot "$PWD/build/trendal" "$keys" "$tmp/build.png" --lang en
  cmp -s "$tmp/package.png" "$tmp/build.png" || fail "keys '$keys': the packaged English edition draws another screen"
done
mv "$root/usr/share/trendal/trendal-en.hlp" "$tmp/trendal-en.hlp"
shot "$bin" "h" "$tmp/nohelp-en.png" --lang en
mv "$tmp/trendal-en.hlp" "$root/usr/share/trendal/trendal-en.hlp"
cmp -s "$tmp/nohelp-en.png" "$tmp/package.png" && fail "the English help screen is the same without its help file"
ok "unpacked program run from an empty folder shows its help, in both editions, and the fitted sample as the build does"

# Without a display (a server): --fit and headless runs load neither SDL2 nor
# cairo, a PDF page loads cairo and is written, and the window is refused in
# a line.
printf '0 2\n1 1\n2 3\n' >"$tmp/three.txt"
LD_DEBUG=files "$bin" --fit "$tmp/three.txt" --json >/dev/null 2>"$tmp/fit.ld" || fail "--fit"
! grep -qE 'file=lib(SDL2|cairo|X11|xcb|pulse|wayland)' "$tmp/fit.ld" || fail "--fit loads $(grep -oE 'file=lib(SDL2|cairo|X11|xcb|pulse|wayland)[^ ]*' "$tmp/fit.ld" | head -1)"
(cd "$tmp/empty" && env -u DISPLAY -u WAYLAND_DISPLAY "$bin" --headless --keys "p 1" --printer "$tmp/page.pdf") ||
  fail "a PDF page headless"
[ "$(head -c 5 "$tmp/page.pdf")" = "%PDF-" ] || fail "the PDF page"
said="$(cd "$tmp/empty" && env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR "$bin" 2>&1 >/dev/null)" && fail "a window without a display"
case "$said" in "trendal: cannot open a window: "*) ;; *) fail "without a display: $said" ;; esac
ok "without a display: --fit loads no SDL2 or cairo, a PDF page is written, the window is refused in a line"

# The program alone in a folder finds its help only in the data directory
# compiled into it: run it in a private mount namespace in which the
# package's /usr/share stands for the system's, so /usr/share/trendal is the
# package's and nothing is installed.
mkdir "$tmp/alone"
cp "$bin" "$tmp/alone/trendal"
ns=(unshare -m)
[ "$(id -u)" -ne 0 ] && ns=(unshare -rm)
if "${ns[@]}" sh -c 'mount --bind "$1" /usr/share' sh "$root/usr/share" 2>/dev/null; then
  shot "$tmp/alone/trendal" "h" "$tmp/alone.png"
  cmp -s "$tmp/alone.png" "$tmp/nohelp.png" || fail "the program alone finds a help file outside /usr/share/trendal"
  (cd "$tmp/empty" && "${ns[@]}" sh -c 'mount --bind "$1/usr/share" /usr/share && exec "$2" --headless --keys h --screenshot "$3"' \
    sh "$root" "$tmp/alone/trendal" "$tmp/alone.png") || fail "run in a mount namespace"
  cmp -s "$tmp/alone.png" "$tmp/help.png" || fail "the program does not find its help in /usr/share/trendal"
  ok "the program alone in a folder finds its help in /usr/share/trendal"
else
  echo "package-test: skipped: no mount namespace here for the /usr/share/trendal check"
fi

[ "$install" = yes ] || exit 0

# The real cycle: install, run from /tmp, man, remove, nothing left.
dpkg-query -W -f='${Status}' trendal 2>/dev/null | grep -q "install ok installed" &&
  fail "trendal is installed already; this check installs and removes it"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo dpkg -i "$deb" || fail "dpkg -i"
files="$(dpkg -L trendal)"
removed=no
remove() { [ "$removed" = yes ] || { $sudo dpkg -r trendal >/dev/null; removed=yes; }; }
trap 'remove; rm -rf "$tmp"' EXIT
[ "$(command -v trendal)" = /usr/bin/trendal ] || fail "trendal is not /usr/bin/trendal on PATH"
(cd "$tmp/empty" && trendal --headless --keys h --screenshot "$tmp/installed.png") || fail "installed trendal"
cmp -s "$tmp/installed.png" "$tmp/help.png" || fail "the installed trendal shows another help screen"
cp /usr/bin/trendal "$tmp/alone/installed"
shot "$tmp/alone/installed" "h" "$tmp/installed.png"
cmp -s "$tmp/installed.png" "$tmp/help.png" || fail "a copy of the installed trendal does not find /usr/share/trendal"
ok "installed: trendal runs from $tmp/empty and shows its help"
# Slim Debian images tell dpkg not to install man pages.
if grep -qrs '^path-exclude.*/usr/share/man' /etc/dpkg/dpkg.cfg /etc/dpkg/dpkg.cfg.d; then
  echo "package-test: skipped: dpkg here installs no man pages (path-exclude)"
else
  MANWIDTH=80 man trendal 2>/dev/null | grep -q 'trendal - least-squares' || fail "man trendal"
  ok "man trendal shows the page"
fi
remove
status="$(dpkg-query -W -f='${Status}' trendal 2>/dev/null || true)"
case "$status" in "" | *not-installed) ;; *) fail "trendal is still '$status' after dpkg -r" ;; esac
left=""
while IFS= read -r f; do
  [ -e "$f" ] || continue
  # The root ("/.", the archive's "./") and directories shared with other
  # packages (/usr/share/icons/...) stay.
  [ "$f" = /. ] && continue
  [ -d "$f" ] && [ -n "$(dpkg -S "$f" 2>/dev/null)" ] && continue
  left+=" $f"
done <<<"$files"
[ -z "$left" ] || fail "left behind after dpkg -r:$left"
ok "dpkg -r trendal removed all $(wc -l <<<"$files") paths (shared directories stay)"
