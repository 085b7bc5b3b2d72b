#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test: the Linux build's, then the
# Windows build's under Wine (scripts/test-windows.sh; QUILLMARCH_WINDOWS_TESTS=0 leaves them).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${QUILLMARCH_BUILD_DIR:-build}
# QUILLMARCH_CMAKE_ARGS adds options, e.g. -DQUILLMARCH_SANITIZE=ON (left unquoted on purpose).
# shellcheck disable=SC2086
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMARCH_WARNINGS_AS_ERRORS=ON \
  ${QUILLMARCH_CMAKE_ARGS:-}
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
if [ "${QUILLMARCH_WINDOWS_TESTS:-1}" != 0 ]; then
  echo "== Windows: cross-built with MinGW-w64, every test under Wine, the window under Wine on Xvfb"
  bash scripts/test-windows.sh
fi
