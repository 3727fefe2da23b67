#!/usr/bin/env bash
# The portable zip ships every bundled library's licence notice: each DLL the programs
# load that is not Windows' own is in the zip and named in THIRD-PARTY-NOTICES.txt, and
# the notices hold each library's licence text exactly as the source the build used has
# it (tools/build-windows.sh keeps those sources in BUILD_DIR/deps/src).
set -uo pipefail
usage="usage: notices_test.sh WINE-RUN ZIP SOURCES-DIR"
WINE_RUN=${1:?$usage}
ZIP=${2:?$usage}
SOURCES=${3:?$usage}

# shellcheck source=../integration/lib/vurn_test.sh
. "$(dirname "$0")/../integration/lib/vurn_test.sh"
WORK=$(mktemp -d)
trap clean_up EXIT
PREFIX=$(sed -n "s/^export WINEPREFIX='\(.*\)'$/\1/p" "$WINE_RUN")
SYSTEM32=$PREFIX/drive_c/windows/system32

check "the zip unpacks" unzip -q "$ZIP" -d "$WORK"
NOTICES=$WORK/Vurn/THIRD-PARTY-NOTICES.txt
for f in LICENSE.txt FONT-LICENSE.txt THIRD-PARTY-NOTICES.txt; do
  check "the zip has Vurn\\$f" test -s "$WORK/Vurn/$f"
done
check "the notices are in CR LF, for Windows' editors" \
  bash -c "[ \"\$(grep -c \$'\\r\$' '$NOTICES')\" = \"\$(wc -l <'$NOTICES')\" ]"

# Each DLL a program loads is Windows' own (wine has one of that name in system32) or
# ships beside it with its notice.
for exe in vurn.exe vurn-sim.exe; do
  while read -r dll; do
    if [ -e "$WORK/Vurn/$dll" ]; then
      check "$dll, which $exe loads, is named in the notices" grep -qiF "$dll" "$NOTICES"
    else
      check "$dll, which $exe loads, is Windows' own" \
        bash -c "ls '$SYSTEM32' | grep -qixF '$dll'"
    fi
  done < <(x86_64-w64-mingw32-objdump -p "$WORK/Vurn/$exe" | sed -n 's/^\s*DLL Name: //p')
done

# LIBRARY | SOURCE PACKAGE | LICENCE FILE IN ITS SOURCE
while IFS='|' read -r library package file; do
  source=$(find "$SOURCES" -maxdepth 1 -type d -name "$package-*" | head -1)
  check "the source of $library ($package) is in $SOURCES" test -n "$source"
  [ -n "$source" ] || continue
  check "the notices hold $library's $file word for word" python3 -c '
import sys
notices = open(sys.argv[1], "rb").read().replace(b"\r\n", b"\n")
licence = open(sys.argv[2], "rb").read().strip()
sys.exit(licence not in notices)' "$NOTICES" "$source/$file"
done <<'CASES'
SDL2|libsdl2|LICENSE.txt
SDL2's hidapi|libsdl2|src/hidapi/LICENSE-bsd.txt
SDL2's YUV conversion|libsdl2|src/video/yuv2rgb/LICENSE
libpng|libpng1.6|LICENSE
giflib|giflib|COPYING
zlib|libz-mingw-w64|LICENSE
winpthreads|mingw-w64|mingw-w64-libraries/winpthreads/COPYING
the MinGW-w64 runtime|mingw-w64|COPYING.MinGW-w64-runtime/COPYING.MinGW-w64-runtime.txt
CASES

echo "notices_test: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
