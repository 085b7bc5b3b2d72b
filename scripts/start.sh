#!/usr/bin/env bash
# Builds the editor and starts its window. Where the game's store is not on this machine (on
# Linux there is no %LOCALAPPDATA%), the Offline source is pointed at a fresh copy of a demo
# store for this run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target quillmarch quillmarch-cli quillmarch-demo-store

store_under() { printf '%s/Game Dev Tycoon/Local Storage/file__0.localstorage' "$1"; }
if [ -z "${LOCALAPPDATA:-}" ] || [ ! -f "$(store_under "$LOCALAPPDATA")" ]; then
  demo=$(mktemp -d "${TMPDIR:-/tmp}/quillmarch-demo-XXXXXX")
  mkdir -p "$(dirname "$(store_under "$demo")")"
  build/tools/quillmarch-demo-store assets/demo/demo-save.json "$(store_under "$demo")"
  export LOCALAPPDATA=$demo
  echo "No Game Dev Tycoon store found: Offline now reads a fresh demo store at"
  echo "  $(store_under "$demo")"
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "There is no display to show the window on. Either run it under a virtual one:"
  echo "  LOCALAPPDATA='$LOCALAPPDATA' xvfb-run -a build/src/app/quillmarch"
  echo "or use the command line front end:"
  echo "  LOCALAPPDATA='$LOCALAPPDATA' build/src/cli/quillmarch-cli read"
  exit 1
fi
exec build/src/app/quillmarch
