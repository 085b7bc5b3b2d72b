#!/usr/bin/env bash
# Static analysis: clang-tidy with the project's .clang-tidy over every source file in src
# that this system builds, using the compile commands of a build folder (default: build).
# Any finding fails. (GCC-only warning options in the commands are left to GCC.)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${QUILLMARCH_BUILD_DIR:-build}
[ -f "$build/compile_commands.json" ] || { echo "No $build/compile_commands.json: build first." >&2; exit 1; }
git ls-files 'src/*.cpp' | grep -v -e '/windows/' -e '^src/win32/' |
  xargs -P"$(nproc)" -n4 clang-tidy -p "$build" --quiet --extra-arg=-Wno-unknown-warning-option
echo "clang-tidy: no findings"
