#!/usr/bin/env bash
# Installs Vurn with its installer under wine, silently, as a parent's script would
# (Vurn-Setup-VERSION.exe /S), looks at what it left, and uninstalls it the same way.
set -uo pipefail
WINE_RUN=${1:?usage: installer_wine_test.sh PATH-TO-wine-run PATH-TO-Vurn-Setup.exe}
SETUP=${2:?usage: installer_wine_test.sh PATH-TO-wine-run PATH-TO-Vurn-Setup.exe}

# shellcheck source=../integration/lib/vurn_test.sh
. "$(dirname "$0")/../integration/lib/vurn_test.sh"
WORK=$(mktemp -d)
trap 'clean_up; "$WINE_RUN" --fresh' EXIT
"$WINE_RUN" --fresh
# wine-run's prefix, for looking at its drive C: from here.
PREFIX=$(sed -n "s/^export WINEPREFIX='\(.*\)'$/\1/p" "$WINE_RUN")
DIR="$PREFIX/drive_c/Program Files/Vurn"
MENU="$PREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Vurn"
# No display: a silent installer opens no window.
export DISPLAY=

check "the installer runs silently and succeeds" "$WINE_RUN" "$SETUP" /S
for f in vurn.exe vurn-sim.exe SDL2.dll LICENSE.txt FONT-LICENSE.txt README.txt Uninstall.exe; do
  check "it installs $f in Program Files\\Vurn" test -f "$DIR/$f"
done
check "the installed vurn.exe runs" bash -c "'$WINE_RUN' '$DIR/vurn.exe' --version | grep -qx 'vurn [0-9.]*'"
for entry in "Vurn.lnk" "Vurn in Kid-Secure Mode.lnk" "Uninstall Vurn.lnk"; do
  check "the Start menu has $entry" test -f "$MENU/$entry"
done
# The shortcut's arguments are stored as UTF-16.
check "the Kid-Secure entry starts vurn.exe --kid-secure" \
  bash -c "strings -e l '$MENU/Vurn in Kid-Secure Mode.lnk' | grep -qx -- '--kid-secure'"
check "Windows' list of programs knows Vurn" \
  bash -c "'$WINE_RUN' reg query 'HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vurn' /v DisplayName | grep -q Vurn"

# The uninstaller copies itself away and returns at once; the copy does the work.
check "the uninstaller runs silently" "$WINE_RUN" "$DIR/Uninstall.exe" /S
check "it removes Program Files\\Vurn" wait_for 60 bash -c "! test -e '$DIR'"
check "it removes the Start-menu entries" wait_for 30 bash -c "! test -e '$MENU'"
check "it removes the program from Windows' list" \
  bash -c "! '$WINE_RUN' reg query 'HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vurn' >/dev/null 2>&1"

echo "installer_wine_test: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
