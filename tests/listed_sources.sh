#!/usr/bin/env bash
# Every C++ source under src/, tests/, bench/, fuzz/ and tools/ is named in a
# CMakeLists.txt: sources are listed, not globbed, so a file nobody lists would never be
# built, and a test in it would never run.
#   listed_sources.sh SOURCE_DIR
set -uo pipefail
cd "${1:?usage: listed_sources.sh SOURCE_DIR}" || exit 2
lists=$(find . -name CMakeLists.txt -not -path './build*' -print0 | xargs -0 cat)
unlisted=0
while IFS= read -r f; do
  name=$(basename "$f")
  # A fuzz target is named by its stem: vurn_fuzz_target(fuzz_number_reader).
  if ! grep -qE "(^|[[:space:]/{])${name//./\\.}([[:space:])]|$)|vurn_fuzz_target\\(${name%.cpp}[[:space:])]" <<<"$lists"; then
    echo "not in any CMakeLists.txt: ${f#./}"
    unlisted=1
  fi
done < <(find src tests bench fuzz tools -name '*.cpp' -not -path '*/build*' | sort)
[ "$unlisted" -eq 0 ] && echo "listed sources: every C++ source is built"
exit "$unlisted"
