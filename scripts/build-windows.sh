#!/usr/bin/env bash
# Cross-builds Quillmarch for 64-bit Windows on Debian 12 and packs the release:
#   bash scripts/build-windows.sh [OUTDIR]     (default OUTDIR: build-windows/dist)
# writes OUTDIR/quillmarch-<version>-windows-x64.zip with quillmarch.exe (the window),
# quillmarch-cli.exe, README.txt, LICENSE.txt and THIRD-PARTY.txt (what it is built with).
# Installs what it needs first (Debian packages), and compiles SQLite from Debian's own source
# package (below). QUILLMARCH_WINDOWS_TESTS=ON builds the tests too (scripts/test-windows.sh
# runs them under Wine).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$(mkdir -p "${1:-build-windows/dist}" && cd "${1:-build-windows/dist}" && pwd)
work=$root/build-windows

packages=(cmake make g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
          binutils-mingw-w64-x86-64 libgtest-dev zip dpkg-dev tcl file)
bash scripts/install-packages.sh "${packages[@]}"

# SQLite's source as Debian 12 ships it: the 3.40.1 the Linux build links, with Debian's own
# patches, taken through apt (which checks it against the archive's signed lists) from the
# archive apt already uses here, and made into the amalgamation the Windows build compiles.
sqlite_upstream=3.40.1
sqlite=$work/sqlite-$sqlite_upstream
if [ ! -f "$sqlite/sqlite3.c" ]; then
  apt_dir=$work/apt
  rm -rf "$apt_dir" && mkdir -p "$apt_dir/sources" "$apt_dir/lists/partial" "$apt_dir/source"
  # A deb-src twin of every deb entry of apt's sources, in a private list folder: the
  # system's apt is left as it is.
  for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$list" ] && sed -n 's/^deb \(.*\)/deb-src \1/p' "$list"
  done >"$apt_dir/sources/debian.list"
  for sources in /etc/apt/sources.list.d/*.sources; do
    [ -f "$sources" ] && sed 's/^Types:.*/Types: deb-src/' "$sources" >"$apt_dir/sources/$(basename "$sources")"
  done
  if [ ! -s "$apt_dir/sources/debian.list" ] && ! ls "$apt_dir/sources"/*.sources >/dev/null 2>&1; then
    echo "build-windows.sh: apt has no archive in its sources, so SQLite's source cannot be taken from it" >&2
    exit 1
  fi
  apt_options=(-q -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt_dir/sources"
               -o Dir::State::Lists="$apt_dir/lists" -o APT::Sandbox::User=root)
  apt-get "${apt_options[@]}" update >/dev/null
  ( cd "$apt_dir/source" && apt-get "${apt_options[@]}" source --download-only sqlite3 >/dev/null )
  dsc=$(ls "$apt_dir/source"/sqlite3_"$sqlite_upstream"-*.dsc 2>/dev/null | head -n 1)
  [ -n "$dsc" ] || { echo "build-windows.sh: the archive has no sqlite3 $sqlite_upstream source" >&2; exit 1; }
  # apt checked every file of the source against the archive's signed lists as it took them;
  # the .dsc's own signature is its uploader's, whose key is in debian-keyring, which is not
  # installed here, so dpkg-source does not check it again.
  echo "SQLite $sqlite_upstream's source: taken through apt, checked against the archive's signed lists"
  dpkg-source --no-check -x "$dsc" "$apt_dir/sqlite-src" >/dev/null
  mkdir -p "$apt_dir/amalgamation" "$sqlite"
  ( cd "$apt_dir/amalgamation" && "$apt_dir/sqlite-src/configure" --disable-tcl >/dev/null &&
    make sqlite3.c >/dev/null )
  cp "$apt_dir/amalgamation/sqlite3.c" "$apt_dir/amalgamation/sqlite3.h" "$sqlite/"
fi
grep -q "define SQLITE_VERSION *\"$sqlite_upstream\"" "$sqlite/sqlite3.h"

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
# The licences: Quillmarch's own (MIT), and what the programs are built with: SQLite, compiled
# in (public domain), and the MinGW-w64 runtime, linked in.
sed 's/$/\r/' LICENSE > "$stage/LICENSE.txt"
{
  printf 'Quillmarch is free software under the MIT licence: LICENSE.txt.\n\n'
  printf 'quillmarch.exe and quillmarch-cli.exe are built with:\n\n'
  printf -- '- SQLite, compiled in. Its authors have given it to the public domain:\n'
  printf '  "The author disclaims copyright to this source code. In place of a legal notice,\n'
  printf '  here is a blessing: May you do good and not evil. May you find forgiveness for\n'
  printf '  yourself and forgive others. May you share freely, never taking more than you give."\n'
  printf '  (https://www.sqlite.org/copyright.html)\n\n'
  printf -- '- The GCC and MinGW-w64 runtime libraries, linked in: libstdc++ and libgcc under the\n'
  printf '  GNU GPL version 3 with the GCC Runtime Library Exception, which asks nothing of a\n'
  printf '  program built with them; winpthreads under the licence below.\n\n'
  if [ -f /usr/share/doc/mingw-w64-common/copyright ]; then
    cat /usr/share/doc/mingw-w64-common/copyright
  fi
} | sed 's/$/\r/' > "$stage/THIRD-PARTY.txt"
zip_file=$out/quillmarch-$version-windows-x64.zip
rm -f "$zip_file"
(cd "$stage" && zip -q -9 "$zip_file" quillmarch.exe quillmarch-cli.exe README.txt LICENSE.txt \
  THIRD-PARTY.txt)
echo "Windows release: $zip_file ($(du -k "$zip_file" | cut -f1) KB)"
