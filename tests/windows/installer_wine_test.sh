#!/usr/bin/env bash
# Installs Vurn with its installer under wine, silently, as a parent's script would, each
# way in turn: for the user who runs it (Vurn-Setup-VERSION.exe /S, the default, which
# needs no administrator) and for every user (/S /AllUsers); looks at what each left, and
# uninstalls it the same way. After each uninstall no file and no registry key of Vurn's
# is left in the prefix.
# Its first page, on a virtual X server, shows the MIT License without asking anyone to
# agree to it.
set -uo pipefail
usage="usage: installer_wine_test.sh WINE-RUN VURN-SETUP.EXE CONSOLE_RUN.EXE"
WINE_RUN=${1:?$usage}
SETUP=${2:?$usage}
CONSOLE_RUN=${3:?$usage}

# shellcheck source=../integration/lib/vurn_test.sh
. "$(dirname "$0")/../integration/lib/vurn_test.sh"
WORK=$(mktemp -d)
trap 'clean_up; "$WINE_RUN" --fresh' EXIT
"$WINE_RUN" --fresh
# wine-run's prefix, for looking at its drive C: from here.
PREFIX=$(sed -n "s/^export WINEPREFIX='\(.*\)'$/\1/p" "$WINE_RUN")
USER_DIR="$PREFIX/drive_c/users/$(id -un)"
ZIP=$(ls "$(dirname "$SETUP")"/vurn-*-windows-x64.zip 2>/dev/null | head -1)
KEY='Software\Microsoft\Windows\CurrentVersion\Uninstall\Vurn'
# No display: a silent installer opens no window.
export DISPLAY=

# Every file under drive_c and every registry key, for what an uninstall leaves behind.
# The registry is read from wine's own files once its server has written them out.
snapshot() {
  "$WINE_RUN" --fresh
  (cd "$PREFIX/drive_c" && find . -path ./windows -prune -o -print | grep -iv '/temp\b' | sort)
  grep -h '^\[' "$PREFIX"/*.reg | sed 's/\] [0-9]*$/]/' | sort
}
leftovers() { comm -13 "$WORK/before" <(snapshot); }

# MODE SWITCH | FOLDER | START MENU | REGISTRY ROOT
while IFS='|' read -r mode dir menu root; do
  switch=${mode:+/$mode}
  snapshot >"$WORK/before"
  # shellcheck disable=SC2086
  check "${mode:-default}: the installer runs silently and succeeds" "$WINE_RUN" "$SETUP" /S $switch
  for f in vurn.exe vurn-sim.exe SDL2.dll LICENSE.txt FONT-LICENSE.txt THIRD-PARTY-NOTICES.txt README.txt Uninstall.exe; do
    check "  it installs $f in $dir" test -f "$dir/$f"
  done
  if [ -n "$ZIP" ]; then
    check "  the installed notices are the zip's" \
      bash -c "unzip -p '$ZIP' Vurn/THIRD-PARTY-NOTICES.txt | cmp -s - '$dir/THIRD-PARTY-NOTICES.txt'"
  fi
  check "  the installed vurn.exe runs" bash -c "'$WINE_RUN' '$dir/vurn.exe' --version | grep -qx 'vurn [0-9.]*'"
  for entry in "Vurn.lnk" "Vurn in Kid-Secure Mode.lnk" "Uninstall Vurn.lnk"; do
    check "  the Start menu has $entry" test -f "$menu/$entry"
  done
  # The shortcut's arguments are stored as UTF-16.
  check "  the Kid-Secure entry starts vurn.exe --kid-secure" \
    bash -c "strings -e l '$menu/Vurn in Kid-Secure Mode.lnk' | grep -qx -- '--kid-secure'"
  check "  Windows' list of programs knows Vurn, in $root" \
    bash -c "'$WINE_RUN' reg query '$root\\$KEY' /v DisplayName | grep -q Vurn"
  uninstall=$("$WINE_RUN" reg query "$root\\$KEY" /v QuietUninstallString 2>/dev/null |
    sed -n 's/^.*REG_SZ *//p' | tr -d '\r')
  check "  the list's quiet uninstall names this way ($uninstall)" \
    bash -c "grep -qF -- '/${mode:-CurrentUser} /S' <<<'$uninstall'"

  # The uninstaller copies itself away and returns at once; the copy does the work.
  # shellcheck disable=SC2086
  check "  the uninstaller runs silently" "$WINE_RUN" "$dir/Uninstall.exe" /S /${mode:-CurrentUser}
  check "  it removes $dir" wait_for 60 bash -c "! test -e '$dir'"
  check "  it removes the Start-menu entries" wait_for 30 bash -c "! test -e '$menu'"
  check "  it removes the program from Windows' list" \
    bash -c "! '$WINE_RUN' reg query '$root\\$KEY' >/dev/null 2>&1"
  leftovers >"$WORK/left"
  check "  and nothing of it is left behind ($(head -c 300 "$WORK/left" | tr '\n' ' '))" test ! -s "$WORK/left"
done <<CASES
|$USER_DIR/AppData/Local/Programs/Vurn|$USER_DIR/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Vurn|HKCU
AllUsers|$PREFIX/drive_c/Program Files/Vurn|$PREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Vurn|HKLM
CASES

# The installer as a parent sees it, opened from Explorer: the licence's page first.
start_xvfb "$WORK" || exit 1
"$WINE_RUN" --fresh
title="Vurn $(basename "$SETUP" .exe | sed 's/^Vurn-Setup-//') Setup"
"$WINE_RUN" "$CONSOLE_RUN" window "$title" "$SETUP" >"$WORK/page" 2>"$WORK/err"
check "the installer opens on the licence's page" grep -qx "Static: License Agreement" "$WORK/page"
check "  which goes on with Next" grep -qx "Button: &Next >" "$WORK/page"
check "  asks nobody to agree to anything" bash -c "! grep -qiE 'agree\b|accept' '$WORK/page'"
[ "$failures" -gt 0 ] && sed 's/^/  page: /' "$WORK/page"
"$WINE_RUN" --fresh

echo "installer_wine_test: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
