#!/usr/bin/env bash
# Static analysis: clang-tidy with the project's .clang-tidy over every source file in src
# that this system builds, using the compile commands of a build folder (default: build), then
# over the Windows files (src/win32, src/system/windows) with the compile commands of the
# cross-build (scripts/build-windows.sh), parsed for the MinGW-w64 target. Any finding fails.
# (GCC-only warning options in the commands are left to GCC.) First, every C++ file must be as
# .clang-format lays it out.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror ||
  { echo "clang-format: the files above are not as .clang-format lays them out (clang-format -i)" >&2; exit 1; }
build=${QUILLMARCH_BUILD_DIR:-build}
[ -f "$build/compile_commands.json" ] || { echo "No $build/compile_commands.json: build first." >&2; exit 1; }
git ls-files 'src/*.cpp' | grep -v -e '/windows/' -e '^src/win32/' |
  xargs -P"$(nproc)" -n4 clang-tidy -p "$build" --quiet --extra-arg=-Wno-unknown-warning-option

windows=${QUILLMARCH_WINDOWS_BUILD_DIR:-build-windows/build}
if [ -f "$windows/compile_commands.json" ]; then
  # clang finds MinGW-w64's C headers by the target, but not the C++ library of Debian's
  # "posix" compiler: its folders are given as the compiler has them.
  gcc=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
  git ls-files 'src/win32/*.cpp' 'src/system/windows/*.cpp' |
    xargs -P"$(nproc)" -n4 clang-tidy -p "$windows" --quiet \
      --extra-arg=-Wno-unknown-warning-option --extra-arg=--target=x86_64-w64-mingw32 \
      --extra-arg=-nostdinc++ --extra-arg=-isystem"$gcc/include/c++" \
      --extra-arg=-isystem"$gcc/include/c++/x86_64-w64-mingw32" \
      --extra-arg=-isystem"$gcc/include/c++/backward"
else
  echo "clang-tidy: the Windows files were left out: $windows holds no cross-build (scripts/build-windows.sh)"
fi
echo "clang-tidy: no findings"
