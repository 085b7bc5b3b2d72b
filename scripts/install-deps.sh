#!/usr/bin/env bash
# Installs what Quillmarch needs to build, test and run on Debian 12, skipping what is there.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  libsqlite3-dev
  libgtest-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  fonts-wine fonts-dejavu-core
  clang libclang-rt-dev clang-tidy clang-format
  xvfb xauth
  strace
  nlohmann-json3-dev
)
if [ "${QUILLMARCH_BENCH:-0}" = 1 ]; then packages+=(libbenchmark-dev); fi

bash "$(dirname "$0")/install-packages.sh" "${packages[@]}"
