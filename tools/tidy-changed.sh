#!/usr/bin/env bash
# Checks the names (.clang-tidy: HACKING.md's "Naming") in the C++ sources of src/ that a
# change touches: each changed .cpp, and each changed header through a source that
# includes it. A few seconds, against the build's compile_commands.json.
#   tools/tidy-changed.sh BUILD_DIR [BASE]
# BASE is what the change is measured against: by default, on a branch, where it left
# main; on main, the commit before. Without the history to compare with (an unpacked
# archive, a clone of one commit) there is no change, and nothing to check.
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-}" in
  "" | -h | --help) sed -n '2,8s/^# \{0,1\}//p' "$0"; [ -n "${1:-}" ]; exit ;;
esac
BUILD_DIR=$1
DB=$BUILD_DIR/compile_commands.json
say() { echo "tidy-changed: $*"; }
[ -f "$DB" ] || { say "$DB is missing (configure with -DCMAKE_EXPORT_COMPILE_COMMANDS=ON)"; exit 1; }
command -v clang-tidy >/dev/null || { say "clang-tidy is not installed (Debian package clang-tidy)"; exit 1; }

base=${2:-}
if [ -z "$base" ]; then
  if ! git rev-parse --git-dir >/dev/null 2>&1; then
    say "not a git checkout: no change to check"
    exit 0
  fi
  if [ "$(git rev-parse --abbrev-ref HEAD)" != main ] && git rev-parse -q --verify main >/dev/null; then
    base=$(git merge-base HEAD main)
  elif git rev-parse -q --verify HEAD~1 >/dev/null; then
    base=HEAD~1
  else
    say "no earlier commit: no change to check"
    exit 0
  fi
fi
mapfile -t changed < <({
  git diff --name-only --diff-filter=d "$base" -- 'src/*.cpp' 'src/*.h'
  git ls-files --others --exclude-standard -- 'src/*.cpp' 'src/*.h'
} | sort -u)
if [ ${#changed[@]} -eq 0 ]; then
  say "no C++ source of src/ changed since ${base:0:12}"
  exit 0
fi

# The sources the build compiles here (a Windows or browser source is not among them).
mapfile -t compiled < <(python3 -c '
import json, os, sys
for entry in json.load(open(sys.argv[1])):
    print(os.path.relpath(os.path.join(entry["directory"], entry["file"])))' "$DB" | sort -u)
is_compiled() { printf '%s\n' "${compiled[@]}" | grep -qxF "$1"; }

sources=()
filter=""
for f in "${changed[@]}"; do
  filter+="${filter:+|}/${f#src/}"
  case $f in
    *.cpp) is_compiled "$f" && sources+=("$f") ;;
    *.h)
      # Its own source, or else the first compiled one that includes it.
      own=${f%.h}.cpp
      if is_compiled "$own"; then
        sources+=("$own")
      else
        for user in $(grep -rlF "\"${f#src/}\"" src --include='*.cpp' | sort); do
          if is_compiled "$user"; then sources+=("$user"); break; fi
        done
      fi
      ;;
  esac
done
mapfile -t sources < <(printf '%s\n' "${sources[@]}" | sort -u | grep .)
if [ ${#sources[@]} -eq 0 ]; then
  say "${#changed[@]} changed, none of them compiled in this build"
  exit 0
fi
say "${#changed[@]} changed since ${base:0:12}; checking ${#sources[@]} sources"
# The headers a diagnostic may come from: the changed ones (a path ends in one).
header_filter="(${filter//./\\.})\$"
printf '%s\n' "${sources[@]}" |
  xargs -P "$(nproc)" -n 4 clang-tidy -p "$BUILD_DIR" --quiet --header-filter="$header_filter" \
    2> >(grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed|^Use -header-filter|^$' >&2) ||
  { say "a name above is not as HACKING.md's Naming has it"; exit 1; }
