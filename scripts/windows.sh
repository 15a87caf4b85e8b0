#!/usr/bin/env bash
# Builds TRENDAL for Windows (x86-64) with Debian's MinGW-w64, tests it under
# wine and packs build-win/trendal-VERSION-windows-x86_64.zip.
#   scripts/windows.sh
# 1. Sources: SDL2, libpng and zlib for Windows are built here from Debian's
#    own source packages (libsdl2, libpng1.6, zlib), fetched by apt-get source
#    with a private apt state (build-win/apt) whose lists are this machine's
#    suites as deb-src lines: the machine's own apt set-up stays as it is.
#    GoogleTest comes from the sources Debian's libgtest-dev installs, CLI11
#    and nlohmann-json are header only. All of it goes to build-win/deps.
# 2. The program, its fit checker and its test suite (build-win/build,
#    cmake/mingw.cmake): trendal.exe with the window (SDL2.dll, loaded when a
#    window opens), without PDF pages (no cairo for Windows here).
# 3. Under wine (its own prefix, build-win/wine): the suite's tests that can
#    run on Windows, the tests left out named with the reason; the comparison
#    with this machine's x87 build (scripts/compare-builds.sh); --edit of an
#    existing file twice; Ctrl-C (wine's CTRL_C_EVENT for a SIGINT) ending a
#    run with its series kept; a Polish file name; the window under Xvfb
#    with a few real keys, its screenshot kept in build-win/window.png.
# 4. The zip: trendal.exe, SDL2.dll, the help files of both editions,
#    LICENSE with the fonts' terms, README.txt; the English edition run from
#    the unpacked folder draws the Linux build's screens.
# A table of the times ends the output.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
cd "$(trendal_root)"
started=$(date +%s)
trendal_setup --test
trendal_setup --windows
top="$PWD/build-win"
mkdir -p "$top"
version="$(sed -n 's/^project(trendal VERSION \([^ ]*\) .*/\1/p' CMakeLists.txt)"
triplet=x86_64-w64-mingw32
deps="$top/deps"
times=()
step() { times+=("$1 $(( $(date +%s) - $2 )) s"); }

# ---------------------------------------------------------------- 1. sources
t=$(date +%s)
# The suites this machine's apt reads, as source lines (one-line and deb822 files).
apt="$top/apt"
mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/parts" "$top/src"
: >"$apt/status"
: >"$apt/parts/sources.list"
: >"$apt/parts/deb.sources"
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] && sed -n 's/^deb \(.*\)$/deb-src \1/p' "$f" >>"$apt/parts/sources.list"
done
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] && { sed 's/^Types:.*$/Types: deb-src/' "$f"; echo; } >>"$apt/parts/deb.sources"
done
aptopts=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt/parts" -o Dir::State::Lists="$apt/lists"
         -o Dir::State::status="$apt/status" -o Dir::Cache="$apt/cache" -o APT::Sandbox::User=root -o Acquire::Retries=3)
apt-get "${aptopts[@]}" update -qq
# source PACKAGE: its newest version that can be fetched (a suite may list a
# version whose files its mirror does not have), unpacked in build-win/src.
source() {
  local package="$1" v
  for v in $(apt-cache "${aptopts[@]}" showsrc "$package" | sed -n 's/^Version: //p' | sort -urV); do
    if ls -d "$top/src/$package-"*/ >/dev/null 2>&1; then return 0; fi
    (cd "$top/src" && apt-get "${aptopts[@]}" source -qq "$package=$v" >/dev/null 2>&1) && return 0
  done
  ls -d "$top/src/$package-"*/ >/dev/null 2>&1 || { echo "windows: no source of $package could be fetched" >&2; exit 1; }
}
source libsdl2
source libpng1.6
source zlib
srcdir() { ls -d "$top/src/$1-"*/ | head -1; }
step "sources" "$t"

# ---------------------------------------------------------------- libraries
t=$(date +%s)
# Each library with CMake and the toolchain file of the program, static
# except SDL2 (its DLL travels beside the program, which loads it when a
# window opens).
library() {
  local name="$1" source="$2"
  shift 2
  cmake -S "$source" -B "$top/deps-build/$name" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw.cmake" -DTRENDAL_DEPS="$deps" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps" "$@" >"$top/deps-build/$name.log" 2>&1 &&
    cmake --build "$top/deps-build/$name" -j"$jobs" >>"$top/deps-build/$name.log" 2>&1 &&
    cmake --install "$top/deps-build/$name" >>"$top/deps-build/$name.log" 2>&1 ||
    { tail -30 "$top/deps-build/$name.log" >&2; echo "windows: $name did not build (build-win/deps-build/$name.log)" >&2; exit 1; }
}
if [ ! -f "$deps/done" ]; then
  rm -rf "$deps" "$top/deps-build"
  mkdir -p "$deps/include" "$deps/share/cmake" "$top/deps-build"
  # zlib: its static library alone (the DLL's resource file is not in
  # Debian's source), as pkg-config's zlib.pc names it (-lz).
  zsrc="$(srcdir zlib)" zbuild="$top/deps-build/zlib"
  { cmake -S "$zsrc" -B "$zbuild" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw.cmake" -DTRENDAL_DEPS="$deps" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps" && cmake --build "$zbuild" --target zlibstatic -j"$jobs"; } \
    >"$zbuild.log" 2>&1 || { tail -30 "$zbuild.log" >&2; echo "windows: zlib did not build" >&2; exit 1; }
  mkdir -p "$deps/lib/pkgconfig"
  cp "$zsrc/zlib.h" "$zbuild/zconf.h" "$deps/include/"
  cp "$zbuild/libzlibstatic.a" "$deps/lib/libz.a"
  cp "$zbuild/zlib.pc" "$deps/lib/pkgconfig/"
  library libpng "$(srcdir libpng1.6)" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_ROOT="$deps" -DZLIB_LIBRARY="$deps/lib/libz.a" -DZLIB_INCLUDE_DIR="$deps/include"
  library sdl2 "$(srcdir libsdl2)" -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF
  library googletest /usr/src/googletest -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=OFF
  # The header-only libraries, as Debian installs them (their CMake files find
  # their headers beside themselves).
  cp -r /usr/include/CLI /usr/include/nlohmann "$deps/include/"
  cp -r /usr/share/cmake/CLI11 /usr/share/cmake/nlohmann_json "$deps/share/cmake/"
  touch "$deps/done"
fi
step "libraries (zlib, libpng, SDL2, GoogleTest)" "$t"

# ---------------------------------------------------------------- 2. the program
t=$(date +%s)
trendal_build build
build="$top/build"
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw.cmake" -DTRENDAL_DEPS="$deps" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$top/configure.log" || { cat "$top/configure.log" >&2; exit 1; }
grep -E "^-- (extended precision|window)" "$top/configure.log"
cmake --build "$build" -j"$jobs"
cp "$deps/bin/SDL2.dll" "$build/"
step "build" "$t"

# ---------------------------------------------------------------- 3. under wine
t=$(date +%s)
export WINEPREFIX="$top/wine" WINEDEBUG=-all WINEARCH=win64
# No Mono or Gecko (they would be downloaded): nothing here needs them.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
# One wine server for every run of this step (each run then starts at once;
# one already there for the prefix is taken); it ends with the script.
wineserver -p 2>/dev/null || true
trap 'wineserver -k 2>/dev/null || true' EXIT
wine wineboot --init >/dev/null 2>&1 || true
wine "$build/trendal.exe" --version 2>/dev/null  # (the prefix's first start says more)
# The suite: the tests of this build, each with its reason where it is skipped.
mkdir -p "$top/tmp"
# Each failed test's own output, from a ctest log.
failures() {
  awk '/\*\*\*(Failed|Exception|Timeout)/ { show = 1 }
       show && /^ *([0-9]+\/[0-9]+ Test|Start) / && !/\*\*\*(Failed|Exception|Timeout)/ { show = 0 }
       show' "$1" | head -300
}
# Wine on a busy machine now and then fails to start a process ("Internal
# error" from CreateProcess; the harness tries such a start again): a test
# that fails in the full run is shown with its output, and run again alone,
# where it must pass. (Wine's processes share one server: six at a time, not
# every core.)
if ! (cd "$build" && TEST_TMPDIR="$top/tmp" ctest --output-on-failure --no-tests=error -j"$(trendal_jobs 6)") \
  >"$top/tests.log" 2>&1; then
  grep -q "tests failed out of" "$top/tests.log" || { tail -40 "$top/tests.log"; exit 1; }
  echo "under wine, failed in the full run (run again alone below):"
  failures "$top/tests.log"
  cp "$build/Testing/Temporary/LastTest.log" "$top/first.log"
  (cd "$build" && TEST_TMPDIR="$top/tmp" ctest --output-on-failure --rerun-failed -j1) >"$top/rerun.log" 2>&1 ||
    { failures "$top/rerun.log" >&2; tail -20 "$top/rerun.log"; exit 1; }
  grep -E "tests passed|tests failed out of" "$top/rerun.log" | sed 's/^/run again alone: /'
  cp "$top/first.log" "$build/Testing/Temporary/LastTest.log"
fi
grep -E "tests passed|tests failed out of" "$top/tests.log"
sed -n 's/^-- \(not built on Windows: .*\)/\1/p' "$top/configure.log"
last="$build/Testing/Temporary/LastTest.log"
awk '/: Skipped$/ { getline why; next }
     /^\[  SKIPPED \] [A-Za-z]+[.\/]/ { print "skipped " $4 ": " why }
     /^\[ SKIPPED ROW \] / { sub(/^\[ SKIPPED ROW \] /, ""); print "skipped row " $0 }' "$last" | sort -u
step "tests under wine" "$t"

t=$(date +%s)
bash scripts/compare-builds.sh --emulator wine build "$build" 3000
step "comparison with the x87 build" "$t"

t=$(date +%s)
work="$top/checks"
rm -rf "$work"
mkdir -p "$work"
fail() { echo "windows: FAIL: $*" >&2; exit 1; }
# endsin PID SECONDS: whether the process ends within that time (else it is
# killed), so that a run a signal did not end fails the step, not CI's clock.
endsin() {
  for _ in $(seq $((5 * $2))); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.2; done
  kill -9 "$1" 2>/dev/null
  return 1
}
# --edit of an existing file twice: each run keeps its series and the one
# before it as FILE~ (the second run replaces the FILE~ of the first).
printf '1 2\n3 4\n5 5\n' >"$work/edited.txt"
for value in 9 7; do
  (cd "$work" && wine "$build/trendal.exe" --headless --edit edited.txt --keys "e s p $value Esc") ||
    fail "--edit typing $value"
done
[ "$(head -1 "$work/edited.txt")" = "7 2" ] || fail "--edit kept $(head -1 "$work/edited.txt"), not 7 2"
[ "$(head -1 "$work/edited.txt~")" = "9 2" ] || fail "--edit kept $(head -1 "$work/edited.txt~") as edited.txt~, not 9 2"
echo "windows: --edit twice: edited.txt starts 7 2 (the second run), edited.txt~ 9 2 (the first)"
# Ctrl-C: wine makes a SIGINT the console's CTRL_C_EVENT. A headless run that
# waits in its print command (the test binary's holder, which makes
# release.held once it has the job and ends when release is there) keeps its
# series and exits 130; a second Ctrl-C while the series is written
# (TRENDAL_SAVE_PAUSE holds each step 300 ms) does not cut the write.
holder="$(winepath -w "$build/trendal_tests.exe" 2>/dev/null) --harness-hold release"
sample="$(build/trendal --headless --series tests/data/sample.txt --save /dev/stdout)"
for pause in 0 300; do
  rm -f "$work/kept.txt" "$work/release" "$work/release.held"
  (cd "$work" && TRENDAL_SAVE_PAUSE=$pause exec wine "$build/trendal.exe" --headless --keys "e s d Esc o Esc p 2" \
    --print-command "$holder" --save kept.txt 2>"$work/ctrlc.err") &
  run=$!
  for _ in $(seq 300); do [ -f "$work/release.held" ] && break; sleep 0.1; done
  [ -f "$work/release.held" ] || { kill "$run"; fail "Ctrl-C: the print command did not start"; }
  kill -INT "$run"
  if [ "$pause" != 0 ]; then
    for _ in $(seq 300); do [ -s "$work/.kept.txt.trendal" ] && break; sleep 0.02; done
    [ -s "$work/.kept.txt.trendal" ] || { kill "$run"; fail "Ctrl-C: the write was not seen under way"; }
    kill -INT "$run"
  fi
  endsin "$run" 30 || { touch "$work/release"; fail "Ctrl-C (pause $pause): the run did not end in 30 s"; }
  status=0
  wait "$run" || status=$?
  touch "$work/release"
  [ "$status" = 130 ] || fail "Ctrl-C (pause $pause): status $status, not 130: $(cat "$work/ctrlc.err")"
  [ "$(cat "$work/kept.txt")" = "$sample" ] || fail "Ctrl-C (pause $pause): the series was not kept"
  [ ! -s "$work/ctrlc.err" ] || fail "Ctrl-C (pause $pause) said: $(cat "$work/ctrlc.err")"
  [ ! -e "$work/.kept.txt.trendal" ] || fail "Ctrl-C (pause $pause): the lock file is left"
done
echo "windows: Ctrl-C ends a run waiting in its print command with status 130, its series kept; a second one" \
  "during the write does not cut it"
# A Polish file name: read by --fit and --series, written by --save and --screenshot.
cp tests/data/sample.txt "$work/pomiary-łódź.txt"
(cd "$work" && wine "$build/trendal.exe" --fit pomiary-łódź.txt) >"$work/polish.fit" || fail "--fit of a Polish name"
build/trendal --fit "$work/pomiary-łódź.txt" | cmp -s - "$work/polish.fit" || fail "--fit of a Polish name differs"
(cd "$work" && wine "$build/trendal.exe" --headless --series pomiary-łódź.txt --save zapis-żółw.txt \
  --screenshot ekran-ćma.png --keys "e o") || fail "a run with Polish names"
cmp -s "$work/zapis-żółw.txt" <(build/trendal --headless --series "$work/pomiary-łódź.txt" --save /dev/stdout) ||
  fail "the series saved under a Polish name"
[ -s "$work/ekran-ćma.png" ] || fail "no screenshot under a Polish name"
echo "windows: Polish names: --fit pomiary-łódź.txt as on Linux; --save zapis-żółw.txt, --screenshot ekran-ćma.png written"
# Printing: a print command started by CreateProcess (the test binary's
# copier, as cat would be on Linux) and a printer path get the bytes the
# Linux build sends; with no printer named, the spooler's default printer is
# asked for (wine has none here: the job is refused in one line).
keys="e s d Esc o Esc p 1"
build/trendal --headless --keys "$keys" --printer "$work/linux.prn" 2>/dev/null
(cd "$work" && wine "$build/trendal.exe" --headless --keys "$keys" \
  --print-command "$(winepath -w "$build/trendal_tests.exe") --harness-copy command.prn") || fail "a print command"
cmp -s "$work/linux.prn" "$work/command.prn" || fail "the print command got other bytes than Linux's printer"
(cd "$work" && mkdir -p drukarka && wine "$build/trendal.exe" --headless --keys "$keys" --printer 'drukarka\strona.prn') ||
  fail "a printer path"
cmp -s "$work/linux.prn" "$work/drukarka/strona.prn" || fail "the printer path got other bytes than Linux's printer"
(cd "$work" && wine "$build/trendal.exe" --headless --keys "$keys") 2>"$work/spooler.err" || fail "a job to no printer"
grep -qx "trendal: printer: Windows has no default printer; name one with --printer or --print-command" "$work/spooler.err" ||
  fail "the default printer: $(cat "$work/spooler.err")"
echo "windows: printing: --print-command (CreateProcess) and --printer 'drukarka\\strona.prn' got the Linux bytes" \
  "($(stat -c %s "$work/linux.prn") bytes); no default printer said in one line"
step "--edit twice, Ctrl-C, Polish names, printing" "$t"

# The window under a private X server: a fitting run typed with real keys,
# the program's screen taken with Ctrl-F5 as a user would, and compared with
# what the Linux build draws headless from the same keys; a picture of the
# whole X screen (the window as wine frames it) kept in build-win/window.png.
t=$(date +%s)
win="$work/window"
mkdir -p "$win"
exec {xfd}<> <(:)
Xvfb -displayfd "$xfd" -screen 0 1024x768x24 -nolisten tcp >"$win/xvfb.log" 2>&1 &
xvfb=$!
read -r -t 20 -u "$xfd" xdisplay || fail "Xvfb did not start"
export DISPLAY=":$xdisplay"
# wine's desktop started without a display for the runs before: a new wine
# server starts it again, with this one.
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
(cd "$win" && exec wine "$build/trendal.exe" >"$win/window.out" 2>"$win/window.err") &
window=$!
wid="$(timeout 60 xdotool search --sync --onlyvisible --name '^TRENDAL$' | head -1)" ||
  { kill "$xvfb"; fail "no window titled TRENDAL: $(cat "$win/window.err")"; }
xdotool windowfocus --sync "$wid" 2>/dev/null || true
# Three points typed into the series menu of the Edit menu, the fits drawn
# (o), the menu closed, then Ctrl-F5.
keys=(e s l 3 Tab 1 Tab 2 Tab 3 Tab 4 Tab 5 Tab 5 Tab Escape Escape o Escape)
xdotool key --window "$wid" --delay 80 "${keys[@]}"
xdotool key --window "$wid" ctrl+F5
for _ in $(seq 100); do [ -f "$win/trendal-0001.png" ] && break; sleep 0.2; done
sleep 1
xwd -root -display "$DISPLAY" -silent | xwdtopnm 2>/dev/null | pnmtopng >"$top/window.png"
xdotool key --window "$wid" --delay 80 Escape t
for _ in $(seq 50); do kill -0 "$window" 2>/dev/null || break; sleep 0.2; done
kill "$window" 2>/dev/null && fail "the window did not end with Esc t"
wait "$window" || fail "the window's run: $(cat "$win/window.err")"
said="$(cat "$win/window.err")"
# Ctrl-C ends a window run as a closed window does: the handler's thread
# wakes the window's wait, the series is kept, the status is 130.
rm -f "$win/kept.txt"
samplefile="$PWD/tests/data/sample.txt"
(cd "$win" && exec wine "$build/trendal.exe" --series "$samplefile" --save kept.txt \
  >"$win/ctrlc.out" 2>"$win/ctrlc.err") &
window=$!
timeout 60 xdotool search --sync --onlyvisible --name '^TRENDAL$' >/dev/null ||
  { kill "$xvfb"; fail "no window for Ctrl-C: $(cat "$win/ctrlc.err")"; }
# A second after the window shows: wine makes a SIGINT the Ctrl-C event by
# starting a thread from inside its signal handler, which hangs the process
# when the signal has interrupted a malloc of the C library (the window's
# first moments make many, in OpenGL and X11): 3 or 4 in a hundred at once,
# none a second later. A hang fails the check, bounded.
sleep 1
kill -INT "$window"
endsin "$window" 30 || { kill "$xvfb"; fail "Ctrl-C in the window: the run did not end in 30 s: $(cat "$win/ctrlc.err")"; }
status=0
wait "$window" || status=$?
[ "$status" = 130 ] || { kill "$xvfb"; fail "Ctrl-C in the window: status $status, not 130: $(cat "$win/ctrlc.err")"; }
[ "$(cat "$win/kept.txt")" = "$sample" ] || { kill "$xvfb"; fail "Ctrl-C in the window: the series was not kept"; }
# wine's own desktop process, which outlives the program, ends before its X server.
wineserver -k 2>/dev/null || true
kill "$xvfb"
unset DISPLAY
[ -f "$win/trendal-0001.png" ] || fail "Ctrl-F5 took no screenshot: $said"
build/trendal --headless --keys "e s l 3 Tab 1 Tab 2 Tab 3 Tab 4 Tab 5 Tab 5 Tab Esc Esc o Esc" --screenshot "$win/linux.png"
cmp -s "$win/trendal-0001.png" "$win/linux.png" || fail "the window's screen differs from the Linux build's"
[ -z "$said" ] || fail "the window said on standard error: $said"
echo "windows: the window under Xvfb took ${#keys[@]} real keys and Ctrl-F5: its screen is the Linux build's, byte for byte;" \
  "nothing on standard error; the X screen in build-win/window.png; Ctrl-C ended a window run with status 130, its" \
  "series kept"
step "the window under Xvfb" "$t"

# ---------------------------------------------------------------- 4. the zip
t=$(date +%s)
zipdir="$top/trendal-$version-windows-x86_64"
rm -rf "$zipdir" "$zipdir.zip"
mkdir -p "$zipdir"
cp "$build/SDL2.dll" share/trendal.hlp share/trendal-en.hlp "$zipdir/"
${triplet}-strip -o "$zipdir/trendal.exe" "$build/trendal.exe"
{
  cat LICENSE
  printf '\n\n----------------------------------------------------------------------\n'
  printf 'The fonts compiled into trendal.exe, and SDL2.dll, libpng and zlib within it:\n\n'
  cat debian/copyright
  printf '\nSDL2.dll is built from SDL %s (zlib licence); libpng %s and zlib %s are\nlinked into trendal.exe (libpng licence, zlib licence).\n' \
    "$(cd "$(srcdir libsdl2)" && dpkg-parsechangelog -S Version)" "$(cd "$(srcdir libpng1.6)" && dpkg-parsechangelog -S Version)" \
    "$(cd "$(srcdir zlib)" && dpkg-parsechangelog -S Version)"
} >"$zipdir/LICENSE.txt"
sed "s/@VERSION@/$version/" share/windows/README.txt >"$zipdir/README.txt"
(cd "$top" && cmake -E tar cf "$(basename "$zipdir").zip" --format=zip "$(basename "$zipdir")")
echo "windows: $zipdir.zip:"
(cd "$top" && unzip -l "$(basename "$zipdir").zip" 2>/dev/null || cmake -E tar tvf "$(basename "$zipdir").zip")
# The English edition from the unpacked zip, run in another folder: its help
# screens (trendal-en.hlp beside trendal.exe) and a fitting run are the Linux
# build's; without --lang, LANG=en_US.UTF-8 chooses it too.
unpacked="$top/unpacked"
rm -rf "$unpacked"
mkdir -p "$unpacked/run"
(cd "$unpacked" && cmake -E tar xf "$zipdir.zip")
for keys in "h" "h PgDn" "e s d Esc o Esc"; do
  (cd "$unpacked/run" && wine "$unpacked/$(basename "$zipdir")/trendal.exe" --lang en --headless --keys "$keys" \
    --screenshot en.png) || fail "the zip's English edition, keys '$keys'"
  (cd "$unpacked/run" && LANG=en_US.UTF-8 wine "$unpacked/$(basename "$zipdir")/trendal.exe" --headless \
    --keys "$keys" --screenshot locale.png) || fail "the zip's program under LANG=en_US.UTF-8, keys '$keys'"
  build/trendal --lang en --headless --keys "$keys" --screenshot "$unpacked/linux.png"
  cmp -s "$unpacked/run/en.png" "$unpacked/linux.png" || fail "keys '$keys': the zip's English edition draws another screen"
  cmp -s "$unpacked/run/locale.png" "$unpacked/linux.png" || fail "keys '$keys': LANG=en_US.UTF-8 is not the English edition"
done
echo "windows: the unpacked zip's English edition (--lang en, LANG=en_US.UTF-8) draws the Linux build's help and fit screens"
step "the zip" "$t"

printf 'windows: %s\n' "${times[@]}"
echo "windows: all in $(( $(date +%s) - started )) s"
