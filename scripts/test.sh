#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test.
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
