#!/usr/bin/env bash
# Builds the Linux release from this clone and packs it:
#   bash scripts/build-linux.sh [OUTDIR]       (default OUTDIR: build-linux/dist)
# writes, in OUTDIR:
#   quillmarch-<version>-linux-x86_64.tar.gz  one folder that runs where it is unpacked: the
#       programs in bin/ behind launchers that first check the system can start them, every
#       library they need beyond what each Linux desktop has (found through a relative RUNPATH,
#       never LD_LIBRARY_PATH), Qt's xcb and JPEG plugins, install.sh, LICENSE and licenses/
#       (each bundled library's licence, and how to relink Qt);
#   quillmarch_<version>_amd64.deb            CPack's, its dependencies from dpkg-shlibdeps;
#   SHA256SUMS                                of every release file in OUTDIR (the Windows zip
#       too, where scripts/build-windows.sh wrote it there).
# Installs what it needs first (Debian packages).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$(mkdir -p "${1:-build-linux/dist}" && cd "${1:-build-linux/dist}" && pwd)
work=$root/build-linux

bash scripts/install-deps.sh
bash scripts/install-packages.sh patchelf dpkg-dev file

cmake -S . -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DQUILLMARCH_BUILD_TESTS=OFF -DQUILLMARCH_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build "$work/build" -j"$(nproc)"

version=$(sed -n 's/^project(Quillmarch VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=quillmarch-$version
stage=$work/stage
folder=$stage/$name
rm -rf "$stage" && mkdir -p "$folder/bin" "$folder/lib"

# The programs, and the plugins the window loads: the xcb platform and the JPEG format (the
# banner is a JPEG).
strip -o "$folder/bin/quillmarch" "$work/build/src/qt/quillmarch"
strip -o "$folder/bin/quillmarch-cli" "$work/build/src/cli/quillmarch-cli"
qt_plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null ||
             echo /usr/lib/x86_64-linux-gnu/qt6/plugins)
for plugin in platforms/libqxcb.so imageformats/libqjpeg.so; do
  mkdir -p "$folder/plugins/$(dirname "$plugin")"
  cp "$qt_plugins/$plugin" "$folder/plugins/$plugin"
done
# Qt reads qt.conf beside the program; its Prefix is taken from qt.conf's own folder.
printf '[Paths]\nPrefix = ..\nPlugins = plugins\n' >"$folder/bin/qt.conf"

# What every Linux desktop has, and so comes from the system: glibc and its loader, the C++
# runtime (libstdc++ and libgcc_s: a bundled libstdc++ asks for the build machine's glibc,
# newer than the one Qt asks for; a GCC 12 runtime is in every system from glibc 2.35 up), the GL and
# EGL libraries (they lead to the system's drivers), the X11 and xcb client libraries, xkbcommon,
# fontconfig, FreeType, GLib and D-Bus. A library reached only through one of these is the
# system's too. Everything else the programs and plugins need is bundled.
is_system() {
  case "$1" in
    linux-vdso.so.* | ld-linux-x86-64.so.* | libc.so.* | libm.so.* | libdl.so.* | \
      libpthread.so.* | librt.so.* | libresolv.so.* | libutil.so.*) return 0 ;;
    libstdc++.so.* | libgcc_s.so.*) return 0 ;;
    libGL.so.* | libEGL.so.* | libGLX.so.* | libGLdispatch.so.* | libOpenGL.so.*) return 0 ;;
    libX11.so.* | libX11-xcb.so.* | libXau.so.* | libXdmcp.so.* | libXext.so.* | \
      libXrender.so.* | libXi.so.* | libXfixes.so.* | libSM.so.* | libICE.so.*) return 0 ;;
    libxcb.so.* | libxcb-glx.so.* | libxcb-randr.so.* | libxcb-render.so.* | libxcb-shape.so.* | \
      libxcb-shm.so.* | libxcb-sync.so.* | libxcb-xfixes.so.* | libxcb-xinerama.so.* | \
      libxcb-xinput.so.* | libxcb-xkb.so.* | libxcb-present.so.* | libxcb-dri2.so.* | \
      libxcb-dri3.so.*) return 0 ;;
    libxkbcommon.so.* | libxkbcommon-x11.so.*) return 0 ;;
    libfontconfig.so.* | libfreetype.so.*) return 0 ;;
    libglib-2.0.so.* | libgobject-2.0.so.* | libgio-2.0.so.* | libgmodule-2.0.so.* | \
      libgthread-2.0.so.* | libdbus-1.so.*) return 0 ;;
  esac
  return 1
}
needed() { readelf -d "$1" | sed -n 's/.*(NEEDED).*Shared library: \[\(.*\)\]/\1/p'; }

# Where the build machine's loader finds each library, from ldd of the programs and plugins.
roots=("$folder/bin/quillmarch" "$folder/bin/quillmarch-cli" "$folder"/plugins/*/*.so)
declare -A found
while read -r soname path; do
  [ -n "$path" ] && found[$soname]=$path
done < <(for object in "${roots[@]}"; do ldd "$object"; done |
         sed -n 's/^\s*\(\S*\) => \(\/\S*\) .*/\1 \2/p' | sort -u)

# Every library the programs and plugins need, not through a system library.
queue=("${roots[@]}")
declare -A bundled
while [ ${#queue[@]} -gt 0 ]; do
  object=${queue[0]}
  queue=("${queue[@]:1}")
  for soname in $(needed "$object"); do
    is_system "$soname" && continue
    [ -n "${bundled[$soname]:-}" ] && continue
    [ -n "${found[$soname]:-}" ] || { echo "build-linux: $soname not found for $object" >&2; exit 1; }
    bundled[$soname]=1
    cp -L "${found[$soname]}" "$folder/lib/$soname"
    queue+=("$folder/lib/$soname")
  done
done

# Each finds what it needs in lib/, relative to where it lies.
patchelf --set-rpath '$ORIGIN/../lib' "$folder/bin/quillmarch" "$folder/bin/quillmarch-cli"
for library in "$folder"/lib/*; do patchelf --set-rpath '$ORIGIN' "$library"; done
for plugin in "$folder"/plugins/*/*.so; do patchelf --set-rpath '$ORIGIN/../../lib' "$plugin"; done
chmod 644 "$folder"/lib/* "$folder"/plugins/*/*.so

# The launchers, and the check they share with install.sh, which names the newest glibc and
# C++ runtime a file of the folder asks for.
newest() { # newest PREFIX: the newest PREFIX_x.y any program, plugin or library asks for
  for object in "$folder"/bin/quillmarch* "$folder"/lib/*.so* "$folder"/plugins/*/*.so; do
    readelf -V --wide "$object" | sed -n "s/.*Name: $1_\([0-9.]*\).*/\1/p"
  done | sort -u -V | tail -n 1
}
glibc=$(newest GLIBC)
gcc=$(newest GLIBCXX)
case "$gcc" in
  3.4.30) gcc=12 ;; 3.4.29) gcc=11 ;; 3.4.28) gcc=10 ;;
  *) echo "build-linux: a file asks for libstdc++'s GLIBCXX_$gcc: name its GCC here" >&2; exit 1 ;;
esac
sed -e "s/@GLIBC@/$glibc/" -e "s/@GCC@/$gcc/" packaging/linux/check-system.sh >"$folder/lib/check-system.sh"
for program in quillmarch quillmarch-cli; do
  install -m 755 packaging/linux/launcher.sh "$folder/$program"
done

# The menu entry and icons install.sh puts in place, and the players' notes.
mkdir -p "$folder/share/icons"
for size in 16 24 32 48 256; do
  cp "assets/icons/quillmarch-$size.png" "$folder/share/icons/quillmarch-$size.png"
done
cp packaging/linux/install.sh "$folder/install.sh"
cp packaging/linux/README.txt "$folder/README.txt"
chmod 755 "$folder/install.sh"

# The licences: Quillmarch's own (MIT), and for every library and plugin it bundles, the
# copyright file of the Debian package it comes from (each holds its licence texts, or names one
# of licenses/common-licenses), with where Qt's source is and how to relink it (LGPL-3.0).
cp LICENSE "$folder/LICENSE"
mkdir -p "$folder/licenses/common-licenses"
package_of() { # package_of FILE: the Debian package that installed it (usrmerge: either path)
  local real
  real=$(readlink -f "$1")
  for candidate in "$real" "/usr$real" "${real#/usr}"; do
    dpkg -S "$candidate" 2>/dev/null | head -n 1 | cut -d: -f1 && return 0
  done
  return 1
}
declare -A licensed
for soname in "${!bundled[@]}"; do licensed[$(package_of "${found[$soname]}")]=1; done
for plugin in platforms/libqxcb.so imageformats/libqjpeg.so; do
  licensed[$(package_of "$qt_plugins/$plugin")]=1
done
for package in "${!licensed[@]}"; do
  [ -n "$package" ] && cp "/usr/share/doc/$package/copyright" "$folder/licenses/$package.copyright"
done
for text in GPL-2 GPL-3 LGPL-2.1 LGPL-3 Apache-2.0; do
  [ -f "/usr/share/common-licenses/$text" ] && cp "/usr/share/common-licenses/$text" "$folder/licenses/common-licenses/"
done
qt_version=$(dpkg-query -W -f '${Version}' libqt6core6 2>/dev/null || echo unknown)
cat >"$folder/licenses/README.txt" <<NOTE
Quillmarch is free software under the MIT licence: LICENSE, beside this folder.

lib/ and plugins/ hold libraries of Debian 12, bundled so that the window starts on any Linux
desktop. Each is under its own licence; licenses/<package>.copyright is the copyright file of
the Debian package it comes from, and licenses/common-licenses/ the licence texts those files
name.

Qt ($qt_version) is under the GNU LGPL version 3 (licenses/common-licenses/LGPL-3, which builds
on licenses/common-licenses/GPL-3). Its source is Debian's qt6-base source package of that
version (apt-get source qt6-base, or https://sources.debian.org/src/qt6-base/), and Qt's own at
https://download.qt.io/. To run Quillmarch with another build of Qt 6, put its libraries in lib/
in place of the bundled ones (the programs find them there through a relative RUNPATH), and its
plugins in plugins/.
NOTE

tarball=$out/$name-linux-x86_64.tar.gz
rm -f "$tarball"
tar -C "$stage" --owner=0 --group=0 --numeric-owner -czf "$tarball" "$name"

# The Debian package, from the same build.
rm -f "$work/build"/quillmarch_*_amd64.deb
(cd "$work/build" && cpack -G DEB >/dev/null)
deb=$(ls "$work/build"/quillmarch_*_amd64.deb)
cp "$deb" "$out/"

(cd "$out" && sha256sum -- *.tar.gz *.deb $(ls -- *.zip 2>/dev/null) >SHA256SUMS)
echo "Linux release: $tarball ($(du -k "$tarball" | cut -f1) KB, ${#bundled[@]} libraries bundled)"
echo "Debian package: $out/$(basename "$deb") ($(du -k "$deb" | cut -f1) KB)"
