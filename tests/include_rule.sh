#!/usr/bin/env bash
# The layers' include rule, checked over every source under src/:
#   - control/ and phases/ see the model and the service functions, never a host, the
#     programs, SDL, a wall clock, a sleep or a file;
#   - platform/ (the model and every host) never sees the show (control/, phases/) or the
#     programs (app/);
#   - the model is pure: no host, no SDL, no files, no threads, no clocks;
#   - one host never includes another.
# Prints each include that breaks the rule, with its file and line; status 1 if any does.
set -uo pipefail
SRC=${1:?usage: include_rule.sh PATH-TO-src}
cd "$SRC" || exit 2

broken=0
# forbid LAYER-DIRECTORY EXTENDED-REGEX WHY: no include in that directory may match.
forbid() {
  local where=$1 pattern=$2 why=$3 hits
  [ -d "$where" ] || return 0
  hits=$(grep -rnE --include='*.h' --include='*.cpp' "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($pattern)" "$where")
  if [ -n "$hits" ]; then
    echo "$why:"
    echo "$hits" | sed 's/^/  /'
    broken=1
  fi
}

show_may_not='app/|platform/(sdl|sim|web)/|SDL|emscripten|chrono|ctime|time\.h|thread|fstream|cstdio|filesystem|unistd\.h'
forbid control "$show_may_not" "control/ reaches a host, the programs or the machine's own clock, sleep or files"
forbid phases "$show_may_not" "phases/ reaches a host, the programs or the machine's own clock, sleep or files"
forbid platform 'control/|phases/|app/' "platform/ reaches up into the show or the programs"
forbid platform/model 'platform/(sdl|sim|web)/|SDL|emscripten|fstream|filesystem|thread|mutex|atomic|chrono|ctime|unistd\.h' \
  "the model is no longer pure"
forbid platform/sdl 'platform/(sim|web)/' "the SDL host includes another host"
forbid platform/sim 'platform/(sdl|web)/|SDL' "the simulator includes another host"
forbid platform/web 'platform/(sdl|sim)/|SDL' "the browser host includes another host"

# Every source is somewhere the rule knows.
for f in $(find . -name '*.h' -o -name '*.cpp' | sort); do
  case $f in
    ./control/* | ./phases/* | ./platform/* | ./app/*) ;;
    *) echo "outside every layer: $f"; broken=1 ;;
  esac
done

if [ "$broken" -eq 0 ]; then echo "include rule: every layer keeps to its own"; fi
exit "$broken"
