#!/usr/bin/env bash
# Cross-builds Vurn for 64-bit Windows on Debian 12 with Debian's MinGW-w64.
#   tools/build-windows.sh [BUILD_DIR]   (default build-windows)
# Leaves BUILD_DIR/windows: vurn.exe, vurn-sim.exe, SDL2.dll, a portable zip and the
# installer Vurn-Setup-VERSION.exe. SDL2, libpng and giflib are built for Windows from
# Debian's own source packages the first time, into BUILD_DIR/deps, and reused after.
#   VURN_WINDOWS_TESTS=ON   also builds the unit tests (GoogleTest from libgtest-dev)
#   VURN_WERROR=ON          warnings are errors (as in CI)
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-}" in
  -h|--help) sed -n '2,8s/^# \{0,1\}//p' "$0"; exit 0 ;;
  -*) echo "build-windows.sh: unknown option ${1:0:60} (try --help)" >&2; exit 2 ;;
esac
SOURCE=$PWD
BUILD_DIR=$(realpath -m "${1:-build-windows}")
JOBS=${JOBS:-$(nproc)}
TRIPLE=x86_64-w64-mingw32
SYSROOT=/usr/$TRIPLE
DEPS=$BUILD_DIR/deps
PREFIX=$DEPS/prefix
TESTS=${VURN_WINDOWS_TESTS:-OFF}
CODENAME=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
say() { echo "build-windows.sh: $*"; }

tools/install-deps.sh --windows

# `apt-get source` needs the archive's source lists; a fresh Debian 12 has only the
# binary ones. Each binary list gets a source twin for the same suites.
ensure_deb_src() {
  if apt-get source --print-uris libsdl2 >/dev/null 2>&1; then return; fi
  say "adding Debian's source lists (deb-src) to apt"
  local f added=0
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    case "$f" in *-deb-src.sources) continue ;; esac
    grep -q '^Types:.*\bdeb\b' "$f" || continue
    sed -E 's/^Types:.*/Types: deb-src/' "$f" |
      $SUDO tee "/etc/apt/sources.list.d/$(basename "$f" .sources)-deb-src.sources" >/dev/null
    added=1
  done
  if [ -f /etc/apt/sources.list ] && grep -qE '^deb\s' /etc/apt/sources.list; then
    sed -nE 's/^deb(\s)/deb-src\1/p' /etc/apt/sources.list |
      $SUDO tee /etc/apt/sources.list.d/vurn-deb-src.list >/dev/null
    added=1
  fi
  if [ "$added" = 0 ]; then
    echo "build-windows.sh: no Debian source list to add deb-src lines to" >&2
    exit 1
  fi
  $SUDO apt-get update
}

# fetch PACKAGE: Debian's source of PACKAGE, unpacked once under DEPS/src; prints its folder.
fetch() {
  mkdir -p "$DEPS/src"
  local dir
  dir=$(find "$DEPS/src" -maxdepth 1 -mindepth 1 -type d -name "$1-*" | head -1)
  if [ -z "$dir" ]; then
    ensure_deb_src >&2
    # From the release's own suite: a security update's source may be missing on a mirror.
    (cd "$DEPS/src" && apt-get source -q "$1/$CODENAME" >&2)
    dir=$(find "$DEPS/src" -maxdepth 1 -mindepth 1 -type d -name "$1-*" | head -1)
  fi
  [ -n "$dir" ] || { echo "build-windows.sh: apt-get source $1 left no folder" >&2; exit 1; }
  echo "$dir"
}

# built NAME: whether NAME was built into PREFIX by an earlier run.
built() { [ -f "$DEPS/$1.done" ]; }
done_with() { touch "$DEPS/$1.done"; }

cross_cmake=(-DCMAKE_TOOLCHAIN_FILE="$SOURCE/cmake/mingw-w64-x86_64.cmake"
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX"
  -DCMAKE_FIND_ROOT_PATH="$PREFIX;$SYSROOT")
# zlib comes from Debian's libz-mingw-w64-dev; libpng takes its static library, so that
# the programs need no zlib1.dll.
zlib=(-DZLIB_LIBRARY="$SYSROOT/lib/libz.a" -DZLIB_INCLUDE_DIR="$SYSROOT/include")
mkdir -p "$PREFIX"

if ! built sdl2; then
  say "building SDL2 for Windows from Debian's source (about 1 minute)"
  src=$(fetch libsdl2)
  cmake -S "$src" -B "$DEPS/build/sdl2" "${cross_cmake[@]}" -DSDL_SHARED=ON -DSDL_STATIC=OFF \
    -DSDL_TEST=OFF -DSDL_TESTS=OFF
  cmake --build "$DEPS/build/sdl2" -j"$JOBS"
  cmake --install "$DEPS/build/sdl2"
  done_with sdl2
fi
if ! built libpng; then
  say "building libpng for Windows from Debian's source"
  src=$(fetch libpng1.6)
  cmake -S "$src" -B "$DEPS/build/libpng" "${cross_cmake[@]}" "${zlib[@]}" -DPNG_SHARED=OFF \
    -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_PROGRAMS=ON
  cmake --build "$DEPS/build/libpng" -j"$JOBS"
  cmake --install "$DEPS/build/libpng"
  done_with libpng
fi
if ! built giflib; then
  say "building giflib for Windows from Debian's source"
  src=$(fetch giflib)
  rm -rf "$DEPS/build/giflib" && mkdir -p "$DEPS/build" && cp -a "$src" "$DEPS/build/giflib"
  make -C "$DEPS/build/giflib" -j"$JOBS" libgif.a CC="$TRIPLE-gcc-posix" AR="$TRIPLE-ar"
  install -D -m 644 "$DEPS/build/giflib/libgif.a" "$PREFIX/lib/libgif.a"
  install -D -m 644 "$DEPS/build/giflib/gif_lib.h" "$PREFIX/include/gif_lib.h"
  done_with giflib
fi
if [ "$TESTS" = ON ] && ! built googletest; then
  # Debian's libgtest-dev ships GoogleTest's source for building against any compiler.
  say "building GoogleTest for Windows from libgtest-dev's source"
  cmake -S /usr/src/googletest -B "$DEPS/build/googletest" "${cross_cmake[@]}" -DBUILD_GMOCK=OFF \
    -Dgtest_disable_pthreads=OFF
  cmake --build "$DEPS/build/googletest" -j"$JOBS"
  cmake --install "$DEPS/build/googletest"
  done_with googletest
fi

version=$(sed -nE 's/^project\(vurn VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
out=$BUILD_DIR/windows
say "building vurn.exe and vurn-sim.exe"
# The tests install the installer this script makes at its end, and read the zip's
# notices against the sources in DEPS/src.
cmake -S . -B "$BUILD_DIR/cmake" "${cross_cmake[@]}" "${zlib[@]}" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/ \
  -DBUILD_TESTING="$TESTS" -DVURN_WERROR="${VURN_WERROR:-OFF}" \
  -DVURN_WINDOWS_INSTALLER="$out/Vurn-Setup-$version.exe" \
  -DVURN_WINDOWS_ZIP="$out/vurn-$version-windows-x64.zip" -DVURN_WINDOWS_SOURCES="$DEPS/src"
cmake --build "$BUILD_DIR/cmake" -j"$JOBS"

rm -rf "$out" && mkdir -p "$out/Vurn"
# The programs with their debugging information in files of their own, as a release has.
for exe in vurn vurn-sim; do
  "$TRIPLE-objcopy" --strip-debug "$BUILD_DIR/cmake/$exe.exe" "$out/Vurn/$exe.exe"
done
cp "$PREFIX/bin/SDL2.dll" "$out/Vurn/"
"$TRIPLE-strip" "$out/Vurn/SDL2.dll"
# notice PACKAGE NAME WHERE FILE...: a section of the notices for one library: its name,
# Debian's version of its source, where it is in Vurn, and each licence FILE of that
# source (relative to its folder) as it is there.
notice() {
  local package=$1 name=$2 where=$3 dir version file
  shift 3
  dir=$(fetch "$package")
  version=$(sed -n 's/^Version: //p' "$DEPS/src/${package}_"*.dsc | head -1)
  printf '\n\n==== %s (Debian source package %s %s), %s ====\n' "$name" "$package" "$version" "$where"
  for file in "$@"; do
    [ -f "$dir/$file" ] || { echo "build-windows.sh: $package has no $file" >&2; return 1; }
    printf '\n---- %s ----\n\n' "$file"
    cat "$dir/$file"
  done
}
# The licence notices of every library inside the programs or beside them, taken from the
# very sources the build used: the ones built here, and those of Debian's MinGW-w64
# packages that the programs link (the thread library and the C runtime's start-up code
# in both, zlib in vurn-sim.exe).
write_notices() {
  cat <<'TEXT'
The libraries inside Vurn's programs for Windows, and their licences

Vurn's own code is under the MIT License (LICENSE.txt), its font under the licence in
FONT-LICENSE.txt. Built into the programs, or beside them, are these libraries; each one's
licence follows, as its source has it:

- SDL2: SDL2.dll, which vurn.exe uses for its window, sound and keys
- libpng, giflib and zlib: inside vurn-sim.exe, for its pictures
- MinGW-w64's thread library (winpthreads) and C runtime: inside both programs

The GCC runtime libraries inside both programs (libstdc++, libgcc, libssp) are under the
GCC Runtime Library Exception, which asks for no notice.
TEXT
  notice libsdl2 SDL2 "SDL2.dll" LICENSE.txt src/hidapi/LICENSE.txt src/hidapi/LICENSE-bsd.txt \
    src/video/yuv2rgb/LICENSE
  notice libpng1.6 libpng "inside vurn-sim.exe" LICENSE
  notice giflib giflib "inside vurn-sim.exe" COPYING
  notice libz-mingw-w64 zlib "inside vurn-sim.exe" LICENSE
  notice mingw-w64 "MinGW-w64 winpthreads" "inside vurn.exe and vurn-sim.exe" \
    mingw-w64-libraries/winpthreads/COPYING
  notice mingw-w64 "MinGW-w64 runtime" "inside vurn.exe and vurn-sim.exe" \
    COPYING.MinGW-w64-runtime/COPYING.MinGW-w64-runtime.txt
}
# Windows' editors want CR LF.
sed 's/$/\r/' LICENSE >"$out/Vurn/LICENSE.txt"
sed 's/$/\r/' src/platform/model/FONT-LICENSE >"$out/Vurn/FONT-LICENSE.txt"
sed 's/$/\r/' packaging/windows/README-windows.txt >"$out/Vurn/README.txt"
write_notices >"$out/notices"
sed 's/$/\r/' "$out/notices" >"$out/Vurn/THIRD-PARTY-NOTICES.txt"
rm "$out/notices"
cp "$out"/Vurn/*.exe "$out"/Vurn/SDL2.dll "$out/"

zip_name=vurn-$version-windows-x64.zip
(cd "$out" && rm -f "$zip_name" && zip -q -r -X "$zip_name" Vurn)
makensis -V2 -DVERSION="$version" -DFILES="$out/Vurn" -DICON="$SOURCE/packaging/windows/vurn.ico" \
  -DOUTFILE="$out/Vurn-Setup-$version.exe" packaging/windows/vurn.nsi
rm -rf "$out/Vurn"
say "the Windows programs, $zip_name and Vurn-Setup-$version.exe are in $out"
