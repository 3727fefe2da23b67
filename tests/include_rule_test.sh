#!/usr/bin/env bash
# The include rule catches what it is there for: on a copy of the tree it passes, and
# each break planted in a fresh copy makes it fail and name the file.
#   include_rule_test.sh PROJECT-DIR
set -uo pipefail
ROOT=$(cd "${1:?usage: include_rule_test.sh PROJECT-DIR}" && pwd) || exit 2
RULE=$(dirname "$0")/include_rule.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# A copy of what the rule reads: the sources, and every folder's CMakeLists.txt.
fresh() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree"
  cp -r "$ROOT/src" "$work/tree/"
  (cd "$ROOT" && find tests bench fuzz tools -name CMakeLists.txt -not -path '*/build*' \
    -exec cp --parents {} "$work/tree/" \;)
}

fresh
if ! out=$(bash "$RULE" "$work/tree" 2>&1); then
  echo "FAIL: the tree as it is breaks the rule:"
  echo "$out" | sed 's/^/  /'
  failed=1
fi

# plant WHAT FILE LINE [HEADER]: appends LINE to FILE in a fresh copy; the rule must fail
# and name FILE. With HEADER, a header made for the case ("#pragma once"), which the
# rule must name instead.
plant() {
  local what=$1 file=$2 line=$3 header=${4:-} out
  fresh
  mkdir -p "$(dirname "$work/tree/$file")"
  printf '%s\n' "$line" >>"$work/tree/$file"
  [ -z "$header" ] || printf '#pragma once\n' >"$work/tree/$header"
  local named=${header:-$file}
  if out=$(bash "$RULE" "$work/tree" 2>&1); then
    echo "FAIL: $what: the rule passed"
    failed=1
  elif ! grep -qF "${named#src/}" <<<"$out"; then
    echo "FAIL: $what: the rule failed without naming $named:"
    echo "$out" | sed 's/^/  /'
    failed=1
  else
    echo "ok: $what"
  fi
}

plant "the show reaches up to the phases" src/control/show.cpp '#include "phases/phases.h"'
plant "a phase reads the wall clock" src/phases/a_to_d.cpp '#include <chrono>'
plant "the model includes SDL" src/platform/model/screen.cpp '#include <SDL.h>'
plant "the model reaches up into a host" src/platform/model/screen.cpp '#include "platform/sim/sim_host.h"'
plant "a host reaches up into the show" src/platform/sim/sim_host.cpp '#include "control/show.h"'
plant "one host includes another" src/platform/web/web_keys.cpp '#include "platform/sdl/key_mapping.h"'
plant "a host that is new to the tree includes another" src/platform/fresh/fresh_host.cpp \
  '#include "platform/sim/sim_host.h"'
plant "the desktop host's own files include a plug-in" src/platform/sdl/window.cpp \
  '#include "platform/sdl/x11/x11_frames.h"'
plant "one window system includes another" src/platform/sdl/wayland/wayland_queue.cpp \
  '#include "platform/sdl/x11/x11_watch.h"'
plant "a window system that is new to the tree includes another" \
  src/platform/sdl/fresh/fresh_window_system.cpp '#include "platform/sdl/wayland/wayland_queue.h"'
plant "the programs include SDL" src/app/vurn_run.cpp '#include <SDL.h>'
plant "the programs name SDL" src/app/vurn_run.h '// SDL_Init here'
plant "the programs include a plug-in's header" src/app/vurn_main.cpp \
  '#include "platform/sdl/wayland/gnome_shortcuts.h"'
plant "the programs ask which system they are on" src/app/output_file.cpp '#ifdef _WIN32'
plant "a host asks which system it is on" src/platform/sdl/desktop.cpp '#ifndef _WIN32'
plant "the model asks which system it is on" src/platform/model/screen.cpp '#if defined(_WIN32)'
plant "the model reaches the operating system" src/platform/model/screen.cpp \
  '#include "platform/os/clocks.h"'
plant "the show reaches the operating system" src/control/show.cpp \
  '#include "platform/os/stop_signals.h"'
plant "the operating system reaches a host" src/platform/os/posix/files.cpp \
  '#include "platform/sdl/sdl_host.h"'
plant "a test builds a program's source by path" tests/CMakeLists.txt \
  'add_executable(planted ${PROJECT_SOURCE_DIR}/src/app/run_show.cpp)'
plant "a host builds another layer's source by path" src/platform/web/CMakeLists.txt \
  'add_executable(planted ../sim/sim_host.cpp)'
plant "a list builds a folder's source that has a list of its own" src/CMakeLists.txt \
  'add_library(planted STATIC control/show.cpp)'
plant "a fuzz target builds the key mapping by path" fuzz/CMakeLists.txt \
  'add_library(planted STATIC ${VURN_SRC}/platform/sdl/key_mapping.cpp)'

plant "the model holds one host's arithmetic, and its README does not say why" \
  src/platform/sdl/window.cpp '#include "platform/model/planted_pixels.h"' \
  src/platform/model/planted_pixels.h

[ "$failed" -eq 0 ] && echo "include rule test: every planted break is caught"
exit "$failed"
