#!/usr/bin/env bash
# The menu entry and the session entry: valid by desktop-file-validate, and saying what
# they should (the category, the Kid-Secure action, the session's command).
#   desktop_entries_test.sh SOURCE_DIR [PATH-TO-vurn]
set -uo pipefail
SRC=${1:?source dir}
VURN=${2:-}
MENU=$SRC/packaging/org.vurn.vurn.desktop
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# The session entry as the install writes it for the prefix /usr.
SESSION=$WORK/org.vurn.vurn.desktop
sed 's|@VURN_GAMES@|/usr/games|g' "$SRC/packaging/org.vurn.vurn-session.desktop.in" >"$SESSION"

# shellcheck source=lib/vurn_test.sh
. "$(dirname "$0")/lib/vurn_test.sh"

# value FILE GROUP KEY: the key's value in that group, or nothing.
value() {
  awk -v group="[$2]" -v key="$3" '
    /^\[/ { in_group = ($0 == group); next }
    in_group && index($0, key "=") == 1 { print substr($0, length(key) + 2); exit }
  ' "$1"
}

is() {  # is WANT GOT
  [ "$1" = "$2" ] || { echo "  want '$1', got '$2'"; return 1; }
}

for f in "$MENU" "$SESSION"; do
  out=$(desktop-file-validate "$f" 2>&1)
  check "$(basename "$f") passes desktop-file-validate ($out)" test -z "$out"
done

E="Desktop Entry"
check "menu: an application" is Application "$(value "$MENU" "$E" Type)"
check "menu: runs vurn" is vurn "$(value "$MENU" "$E" Exec)"
check "menu: the icon's name" is vurn "$(value "$MENU" "$E" Icon)"
check "menu: not in a terminal" is false "$(value "$MENU" "$E" Terminal)"
check "menu: names the windows' class, the entry's own id" is org.vurn.vurn "$(value "$MENU" "$E" StartupWMClass)"
check "menu: has keywords" test -n "$(value "$MENU" "$E" Keywords)"
check "session: has keywords" test -n "$(value "$SESSION" "$E" Keywords)"
check "menu: in Game and KidsGame" bash -c "grep -qx 'Categories=Game;KidsGame;' '$MENU'"
check "menu: offers the kid-secure action" is "kid-secure;" "$(value "$MENU" "$E" Actions)"
check "menu: the action starts in Kid-Secure mode" \
  is "vurn --kid-secure" "$(value "$MENU" "Desktop Action kid-secure" Exec)"
check "menu: the action has a name" test -n "$(value "$MENU" "Desktop Action kid-secure" Name)"

check "session: runs only the locked show" is "/usr/games/vurn --kid-secure" "$(value "$SESSION" "$E" Exec)"
check "session: offered only where vurn is installed" is /usr/games/vurn "$(value "$SESSION" "$E" TryExec)"
check "session: nothing left unfilled" bash -c "! grep -q '@' '$SESSION'"
check "session: has a name for the login screen" test -n "$(value "$SESSION" "$E" Name)"

# The option both entries use is one vurn takes.
if [ -n "$VURN" ]; then
  check "vurn --help lists --kid-secure" bash -c "'$VURN' --help | grep -q -- '--kid-secure'"
fi

echo "desktop_entries_test: $passes passed, $failures failed"
test "$failures" -eq 0
