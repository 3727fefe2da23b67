#!/usr/bin/env bash
# The layers' rule, checked over the tree: what every source under src/ includes, and
# what every CMakeLists.txt builds.
#
# Includes:
#   - control/ sees the model and the service functions, never the phases, a host, the
#     programs, SDL, a wall clock, a sleep or a file; phases/ sees control/ and the same;
#   - platform/ (the model and every host) never sees the show (control/, phases/) or
#     the programs (app/);
#   - the model is pure: no host, no SDL, no files, no threads, no clocks;
#   - one host never includes another, and only the SDL host sees SDL;
#   - inside a host, each folder of its own (a window system's plug-in) includes only
#     itself and the host's own files, which never include a plug-in;
#   - app/ names no SDL at all: the desktop host hands it a ready host; and it includes
#     no plug-in's header (platform/HOST/PLUGIN/);
#   - os/ (the operating system) sees neither the show nor a host; the hosts and the
#     programs see it, the model and the show never do;
#   - _WIN32 appears only in platform/os/windows/ and platform/sdl/windows/.
# The hosts are the folders of platform/ other than model/ and os/, and their plug-ins the
# folders inside them: a new one is checked as soon as it is there.
#
# Source lists: every CMakeLists.txt under src/, tests/, bench/, fuzz/ and tools/ builds
# sources of its own folder only, never another folder's by path (a layer takes another
# layer's code by linking its library), and never those of a subfolder that has a list
# of its own.
#
# Prints each break of the rule, with its file and line; status 1 if there is any.
#   include_rule.sh PROJECT-DIR
set -uo pipefail
ROOT=$(cd "${1:?usage: include_rule.sh PROJECT-DIR}" && pwd) || exit 2
cd "$ROOT/src" || exit 2

broken=0
# report WHY HITS: the hits (file:line: text), if any, under WHY.
report() {
  if [ -n "$2" ]; then
    echo "$1:"
    echo "$2" | sed 's/^/  /'
    broken=1
  fi
}
include_re='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]'
# forbid DIRECTORY REGEX WHY [find options...]: no include in the sources found there may
# name a path that matches REGEX.
forbid() {
  local where=$1 pattern=$2 why=$3
  shift 3
  [ -d "$where" ] || return 0
  local files
  files=$(find "$where" "$@" -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
  [ -n "$files" ] || return 0
  # shellcheck disable=SC2086
  report "$why" "$(grep -nHE "${include_re}($pattern)" $files)"
}

# The hosts, and each one's plug-ins, as the tree has them.
hosts=()
for d in platform/*/; do
  d=${d%/}
  case ${d#platform/} in
    model | os) ;;
    *) hosts+=("${d#platform/}") ;;
  esac
done
alternatives() { local IFS='|'; echo "$*"; }
any_host=$(alternatives "${hosts[@]}")

clock_and_files='chrono|ctime|time\.h|thread|fstream|cstdio|filesystem|unistd\.h'
forbid control "phases/|app/|platform/($any_host)/|SDL|emscripten|$clock_and_files" \
  "control/ reaches the phases, a host, the programs or the machine's own clock, sleep or files"
forbid phases "app/|platform/($any_host)/|SDL|emscripten|$clock_and_files" \
  "phases/ reaches a host, the programs or the machine's own clock, sleep or files"
forbid platform 'control/|phases/|app/' "platform/ reaches up into the show or the programs"
forbid platform/model "platform/($any_host|os)/|SDL|emscripten|fstream|filesystem|thread|mutex|atomic|chrono|ctime|unistd\.h" \
  "the model is no longer pure"
forbid platform/os "platform/($any_host|model)/|control/|phases/|app/|SDL|emscripten" \
  "the operating system's layer reaches the model, a host, the show or the programs"
forbid control "platform/os/" "control/ reaches the operating system"
forbid phases "platform/os/" "phases/ reaches the operating system"

for host in "${hosts[@]}"; do
  others=()
  for h in "${hosts[@]}"; do [ "$h" = "$host" ] || others+=("$h"); done
  if [ ${#others[@]} -gt 0 ]; then
    forbid "platform/$host" "platform/($(alternatives "${others[@]}"))/" \
      "the $host host includes another host"
  fi
  [ "$host" = sdl ] || forbid "platform/$host" 'SDL' "the $host host includes SDL"

  plugins=()
  for p in "platform/$host"/*/; do
    [ -d "$p" ] && plugins+=("$(basename "$p")")
  done
  [ ${#plugins[@]} -gt 0 ] || continue
  forbid "platform/$host" "platform/$host/($(alternatives "${plugins[@]}"))/" \
    "the $host host's own files include one of its plug-ins (they reach the host, not it them)" \
    -maxdepth 1
  for plugin in "${plugins[@]}"; do
    rest=()
    for p in "${plugins[@]}"; do [ "$p" = "$plugin" ] || rest+=("$p"); done
    [ ${#rest[@]} -gt 0 ] || continue
    forbid "platform/$host/$plugin" "platform/$host/($(alternatives "${rest[@]}"))/" \
      "the $host host's plug-in $plugin includes another plug-in"
  done
done

# The programs get a ready host: SDL is not theirs to name, in an include or anywhere;
# and a plug-in is its host's business, never theirs.
if [ -d app ]; then
  report "app/ names SDL (the desktop host starts it and hands over a host)" "$(grep -rnH SDL app)"
fi
forbid app 'platform/[^/"]+/[^/"]+/' "app/ includes a plug-in's header (the host hands over what it has)"

# Which system the code is on is said in two places only: the operating system's own
# folder for Windows, and the desktop host's Windows plug-in.
report "_WIN32 outside platform/os/windows/ and platform/sdl/windows/" \
  "$(grep -rnH _WIN32 . --include='*.h' --include='*.cpp' --include='*.in' |
    grep -vE '^\./platform/(os|sdl)/windows/')"

# The model is what the hosts share: a header of it that one host alone includes is
# that host's arithmetic, in the model only when platform/model/README.md says why
# (it names it as `name` in its list). A header the model itself builds on is shared.
single_host=""
for h in platform/model/*.h; do
  name=$(basename "$h" .h)
  users=$(grep -rlE "${include_re}$h\"" --include='*.h' --include='*.cpp' . |
    grep -v '^\./platform/model/' | sed -E 's|^\./(platform/[^/]+\|[^/]+)/.*|\1|' | sort -u)
  # A header the model itself builds on (but for its own source) is the model's.
  inside=$(grep -lE "${include_re}$h\"" platform/model/*.h platform/model/*.cpp |
    grep -v "^platform/model/$name\.cpp$")
  if [ -z "$inside" ] && [ "$(printf '%s\n' "$users" | grep -c .)" = 1 ] && [[ $users == platform/* ]] &&
    ! grep -q "^- \`$name\`" platform/model/README.md 2>/dev/null; then
    single_host+="$h: only ${users} includes it"$'\n'
  fi
done
report "a header of the model that only one host uses, and platform/model/README.md does not say why" \
  "${single_host%$'\n'}"

# Every source is somewhere the rule knows.
for f in $(find . -name '*.h' -o -name '*.cpp' | sort); do
  case $f in
    ./control/* | ./phases/* | ./platform/* | ./app/*) ;;
    *) echo "outside every layer: $f"; broken=1 ;;
  esac
done

# The source lists. A source is a word ending in a C or C++ suffix; in a list at folder
# F it may be F's own (no folder, a subfolder without a list of its own, or under
# ${CMAKE_CURRENT_SOURCE_DIR}), or made by the build (${CMAKE_CURRENT_BINARY_DIR}).
cd "$ROOT" || exit 2
out_of_layer=""
while IFS= read -r list; do
  folder=$(dirname "$list")
  # Comments go first: they may name any file.
  while IFS=: read -r line word; do
    [ -n "$word" ] || continue
    path=${word#\$\{CMAKE_CURRENT_SOURCE_DIR\}/}
    case $path in
      \$\{CMAKE_CURRENT_BINARY_DIR\}/*) continue ;;
      */*) ;;
      *) continue ;;  # a file of this folder
    esac
    why=""
    if [[ $path == /* || $path == *..* || $path == *'${'* ]]; then
      why="reaches outside its folder"
    else
      sub=$folder
      rest=$(dirname "$path")
      IFS=/ read -ra parts <<<"$rest"
      for part in "${parts[@]}"; do
        sub=$sub/$part
        if [ -f "$sub/CMakeLists.txt" ]; then
          why="is $sub's to build (it has a list of its own)"
          break
        fi
      done
    fi
    [ -z "$why" ] || out_of_layer+="$list:$line: $word $why"$'\n'
  done < <(sed 's/#.*//' "$list" |
    grep -noE '[^[:space:]()"]+\.(c|cc|cpp|cxx|h|hpp)([[:space:]()"]|$)' |
    sed -E 's/[[:space:]()"]$//')
done < <(find src tests bench fuzz tools -name CMakeLists.txt -not -path '*/build*' | sort)
report "a source list builds another layer's sources (link its library instead)" "${out_of_layer%$'\n'}"

if [ "$broken" -eq 0 ]; then echo "include rule: every layer keeps to its own"; fi
exit "$broken"
