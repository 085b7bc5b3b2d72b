#!/usr/bin/env bash
# Builds the editor and starts its window. Where the game's store is nowhere on this machine,
# a fresh copy of a demo store is planted for this run in a place the editor looks (a
# throw-away config folder), so that Read and Write can be tried at once.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target quillmarch quillmarch-cli quillmarch-demo-store

cli=build/src/cli/quillmarch-cli
if "$cli" where --json | grep -q '"store":null'; then
  demo=$(mktemp -d "${TMPDIR:-/tmp}/quillmarch-demo-XXXXXX")
  store="$demo/Game Dev Tycoon/Local Storage/file__0.localstorage"
  mkdir -p "$(dirname "$store")"
  build/tools/quillmarch-demo-store assets/demo/demo-save.json "$store"
  export XDG_CONFIG_HOME=$demo
  echo "No Game Dev Tycoon store found on this machine: Offline now reads a fresh demo store at"
  echo "  $store"
fi
echo "Offline reads: $("$cli" where | sed -n 's/^Store used: //p')"
echo "The command line: $cli (--help lists its commands)"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "There is no display to show the window on. Either run it under a virtual one:"
  echo "  XDG_CONFIG_HOME='${XDG_CONFIG_HOME:-$HOME/.config}' xvfb-run -a build/src/qt/quillmarch"
  echo "or use the command line front end:"
  echo "  XDG_CONFIG_HOME='${XDG_CONFIG_HOME:-$HOME/.config}' $cli read"
  exit 1
fi
exec build/src/qt/quillmarch
