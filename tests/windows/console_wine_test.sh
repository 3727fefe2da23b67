#!/usr/bin/env bash
# vurn.exe is a windowed program: where its words go under wine, as a Windows user would
# see them. Started from a console (as from a command prompt), --help, --version and the
# errors are in that console; started with no console and no standard handles (as from
# the Start menu), what ends it is in a message box, whether the parent says it (a bad
# option) or the show's own process (a trace file that cannot be written).
set -uo pipefail
usage="usage: console_wine_test.sh WINE-RUN VURN.EXE CONSOLE_RUN.EXE VERSION"
WINE_RUN=${1:?$usage}
VURN=${2:?$usage}
CONSOLE_RUN=${3:?$usage}
VERSION=${4:?$usage}

# shellcheck source=../integration/lib/vurn_test.sh
. "$(dirname "$0")/../integration/lib/vurn_test.sh"
skip_without_xvfb
WORK=$(mktemp -d)
trap 'clean_up; "$WINE_RUN" --fresh' EXIT
# wine's consoles and message boxes are windows on a display of their own.
start_xvfb "$WORK" || exit 1
"$WINE_RUN" --fresh

# MODE | ARGUMENTS | A LINE THE USER SEES | STATUS
while IFS='|' read -r mode args line status; do
  # shellcheck disable=SC2086
  "$WINE_RUN" "$CONSOLE_RUN" "$mode" "$VURN" $args >"$WORK/seen" 2>"$WORK/err"
  check "$mode, vurn $args: the user sees \"$line\"" grep -qxF "$line" "$WORK/seen"
  check "  and it ends with status $status" grep -qx "status $status" "$WORK/seen"
  check "  said once" test "$(grep -cxF "$line" "$WORK/seen")" = 1
done <<CASES
console|--help|console: usage: vurn [OPTIONS] [--] [DELAY]|0
console|--version|console: vurn $VERSION|0
console|--bogus|console: vurn: unknown option '--bogus' (see --help)|2
none|--version|box: vurn $VERSION|0
none|--bogus|box: unknown option '--bogus' (see --help)|2
none|--trace Z:/nonexistent/vurn/trace.txt|box: cannot write 'Z:/nonexistent/vurn/trace.txt': No such file or directory|1
CASES

if [ "$failures" -gt 0 ]; then
  echo "what the user saw last:"
  sed 's/^/  /' "$WORK/seen"
fi
echo "console_wine_test: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
