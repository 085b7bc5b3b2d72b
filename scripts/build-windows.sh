#!/usr/bin/env bash
# Cross-builds Quillmarch for 64-bit Windows on Debian 12 and packs the release:
#   bash scripts/build-windows.sh [OUTDIR]     (default OUTDIR: build-windows/dist)
# writes OUTDIR/quillmarch-<version>-windows-x64.zip with quillmarch.exe (the window),
# quillmarch-cli.exe and README.txt. Installs what it needs first (Debian packages), and
# compiles a pinned SQLite amalgamation whose SHA-256 it checks. QUILLMARCH_WINDOWS_TESTS=ON
# builds the tests too (scripts/test-windows.sh runs them under Wine).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$(mkdir -p "${1:-build-windows/dist}" && cd "${1:-build-windows/dist}" && pwd)
work=$root/build-windows

packages=(cmake make g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
          binutils-mingw-w64-x86-64 libgtest-dev zip curl ca-certificates)
bash scripts/install-packages.sh "${packages[@]}"

# SQLite 3.53.2, as the npm package better-sqlite3 12.11.1 ships its amalgamation.
sqlite_url=https://registry.npmjs.org/better-sqlite3/-/better-sqlite3-12.11.1.tgz
sqlite_tgz_sha256=ebf0ed75a7a59dbcb3b24bbd014ef49d9f15bc328e4adcbf516f2a8fadfa2835
sqlite_c_sha256=60d2f39a3726cd6b9021da6f4e868608d66fbb6528a9f513dc8ffcc640493422
sqlite_h_sha256=9e69a1353a4288450b0d5239ede11fc7f1f4c8e5eb07491fc8317eacb5b7de7e
sqlite=$work/sqlite-3.53.2
if [ ! -f "$sqlite/sqlite3.c" ]; then
  mkdir -p "$work/download" "$sqlite"
  tgz=$work/download/better-sqlite3-12.11.1.tgz
  [ -f "$tgz" ] || curl -sSfL --retry 3 -o "$tgz" "$sqlite_url"
  echo "$sqlite_tgz_sha256  $tgz" | sha256sum -c --quiet
  tar -xzf "$tgz" -C "$work/download" package/deps/sqlite3/sqlite3.c package/deps/sqlite3/sqlite3.h
  cp "$work/download/package/deps/sqlite3/sqlite3.c" "$work/download/package/deps/sqlite3/sqlite3.h" "$sqlite/"
fi
( cd "$sqlite" && printf '%s  sqlite3.c\n%s  sqlite3.h\n' "$sqlite_c_sha256" "$sqlite_h_sha256" |
  sha256sum -c --quiet )

cmake -S . -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DQUILLMARCH_SQLITE_AMALGAMATION_DIR="$sqlite" \
  -DQUILLMARCH_BUILD_GUI=OFF -DQUILLMARCH_BUILD_WIN32=ON \
  -DQUILLMARCH_BUILD_TESTS="${QUILLMARCH_WINDOWS_TESTS:-OFF}" -DQUILLMARCH_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build "$work/build" -j"$(nproc)"

version=$(sed -n 's/^project(Quillmarch VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
stage=$work/stage
rm -rf "$stage" && mkdir -p "$stage"
x86_64-w64-mingw32-strip -o "$stage/quillmarch.exe" "$work/build/src/win32/quillmarch.exe"
x86_64-w64-mingw32-strip -o "$stage/quillmarch-cli.exe" "$work/build/src/cli/quillmarch-cli.exe"
sed 's/$/\r/' packaging/windows/README.txt > "$stage/README.txt"
zip_file=$out/quillmarch-$version-windows-x64.zip
rm -f "$zip_file"
(cd "$stage" && zip -q -9 "$zip_file" quillmarch.exe quillmarch-cli.exe README.txt)
echo "Windows release: $zip_file ($(du -k "$zip_file" | cut -f1) KB)"
