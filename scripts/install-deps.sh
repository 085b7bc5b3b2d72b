#!/usr/bin/env bash
# Installs what Quillmarch needs to build, test and run on Debian 12, skipping what is there.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  libsqlite3-dev
  libgtest-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  fonts-wine fonts-dejavu-core
  clang libclang-rt-dev clang-tidy
  xvfb xauth
)
if [ "${QUILLMARCH_BENCH:-0}" = 1 ]; then packages+=(libbenchmark-dev); fi

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null || true)
  [ "${status:0:2}" = "ii" ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
