#!/usr/bin/env bash
# Tests the Linux release where nothing of the build machine is: in minimal Debian 12 roots
# (debootstrap --variant=minbase, from the Debian archive apt uses here), as an unprivileged
# user, with no Qt, SQLite or C++ development package installed.
#   sudo bash scripts/test-linux-release.sh       (needs root: debootstrap, chroot, mounts)
# 1. A root with only what a desktop has (X11/xcb client libraries, xkbcommon, GL/EGL,
#    fontconfig, FreeType, a font, GLib, D-Bus): the tarball unpacks; `ldd` finds every library
#    of every program, plugin and bundled library with nothing added to the environment; the
#    command line reads and writes a copy of the game's store; the window starts on the host's
#    Xvfb and a click on Read opens its report.
# 2. A second fresh root: `apt install ./quillmarch_*.deb` pulls its dependencies, and the
#    command line and the window start.
# 3. A minimal Debian 11 root (glibc 2.31, GCC 10's C++ runtime): each launcher says in one
#    sentence what the system lacks, and install.sh adds no menu entry.
# Before these, no file of the tarball may ask for more than glibc 2.35 and GCC 12's C++
# runtime (Ubuntu 22.04, Linux Mint 21), nor bring a C++ runtime of its own.
# The roots are cached under build-linux/release-test/cache, so a second run skips the
# download. Builds the release first (scripts/build-linux.sh). Prints "N passed, N failed".
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
work=$repo/build-linux/release-test
cache=$work/cache
dist=$work/dist
[ "$(id -u)" -eq 0 ] || { echo "test-linux-release: run as root (debootstrap, chroot, mounts)" >&2; exit 1; }

bash scripts/install-packages.sh debootstrap xvfb xauth xdotool
bash scripts/build-linux.sh "$dist" >/dev/null
version=$(sed -n 's/^project(Quillmarch VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
tarball=$dist/quillmarch-$version-linux-x86_64.tar.gz
deb=$dist/quillmarch_${version}_amd64.deb
fixture=$repo/../shared/fixtures/steam-save.localstorage

passed=0
failed=0
pass() { echo "ok: $1"; passed=$((passed + 1)); }
fail() { echo "FAILED: $1"; failed=$((failed + 1)); }
check() { # check "what" command...: passes when the command succeeds
  local what=$1
  shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}

# The Debian archive apt uses here, for bookworm.
mirror=$(sed -n 's/^URIs: *\(\S*\/debian\)\/*$/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n 1)
[ -n "$mirror" ] || mirror=$(sed -n 's/^deb \(\S*\/debian\)\/* bookworm .*/\1/p' /etc/apt/sources.list 2>/dev/null | head -n 1)
if [ -z "$mirror" ]; then
  echo "test-linux-release.sh: apt's sources name no Debian archive to make the roots from" >&2
  exit 1
fi

# What a desktop has, and nothing of Qt, SQLite or the C++ build.
desktop_packages=(libx11-6 libx11-xcb1 libxcb1 libxcb-glx0 libxcb-randr0 libxcb-render0
  libxcb-shape0 libxcb-shm0 libxcb-sync1 libxcb-xfixes0 libxcb-xinerama0 libxcb-xinput0
  libxcb-xkb1 libsm6 libice6 libxkbcommon0 libxkbcommon-x11-0 libgl1 libegl1 libopengl0
  libfontconfig1 libfreetype6 fonts-dejavu-core libglib2.0-0 libdbus-1-3)

mounted=()
cleanup() {
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[$i]}" 2>/dev/null || true; done
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

# The mount points at or below a folder, deepest first.
mounts_below() {
  findmnt -rn -o TARGET | awk -v r="$1" '$0 == r || index($0, r "/") == 1' | sort -r
}
# Removes a root only when nothing is mounted below it: a bind mount a killed run left would
# let rm reach the host's X socket folder or apt cache. Unmounts what is left first, checks,
# and refuses where a mount stays; rm never crosses into another file system either.
remove_root() {
  local r=$1 target
  [ -e "$r" ] || return 0
  while read -r target; do
    [ -n "$target" ] || continue
    umount "$target" 2>/dev/null || umount -l "$target" 2>/dev/null || true
  done < <(mounts_below "$r")
  if [ -n "$(mounts_below "$r")" ]; then
    echo "test-linux-release: something is still mounted below $r; it is not removed:" >&2
    mounts_below "$r" >&2
    return 1
  fi
  rm -rf --one-file-system "$r"
}

# A fresh root from a cached tar: `base` the minimal root, `desktop` that with a desktop's
# libraries. Made once and kept.
make_cached() {
  local name=$1 tar=$cache/$1.tar
  [ -f "$tar" ] && return 0
  mkdir -p "$cache"
  local build=$work/making-$name
  remove_root "$build"
  if [ "$name" = base ] || [ "$name" = bullseye ]; then
    local suite=bookworm
    [ "$name" = bullseye ] && suite=bullseye
    echo "making a minimal $suite root from $mirror (once; cached)"
    debootstrap --variant=minbase "$suite" "$build" "$mirror" >"$work/debootstrap.log" 2>&1 ||
      { tail -n 20 "$work/debootstrap.log"; return 1; }
  else
    make_cached base
    mkdir -p "$build" && tar -C "$build" -xf "$cache/base.tar"
    prepare_root "$build"
    chroot "$build" apt-get install -y -qq --no-install-recommends "${desktop_packages[@]}" \
      >"$work/desktop-apt.log" 2>&1 || { tail -n 20 "$work/desktop-apt.log"; return 1; }
    release_root
  fi
  tar -C "$build" -cf "$tar.part" . && mv "$tar.part" "$tar"
  remove_root "$build"
}

# Mounts what a program in the root needs: /proc, the host's X socket folder, the host's name
# service and a shared cache of downloaded packages; an unprivileged player's home.
prepare_root() {
  local r=$1
  mount -t proc proc "$r/proc" && mounted+=("$r/proc")
  mkdir -p "$r/tmp/.X11-unix" "$cache/apt-archives/partial" "$r/var/cache/apt/archives"
  mount --bind /tmp/.X11-unix "$r/tmp/.X11-unix" && mounted+=("$r/tmp/.X11-unix")
  mount --bind "$cache/apt-archives" "$r/var/cache/apt/archives" &&
    mounted+=("$r/var/cache/apt/archives")
  cp /etc/resolv.conf "$r/etc/resolv.conf" 2>/dev/null || true
  export DEBIAN_FRONTEND=noninteractive
  chroot "$r" apt-get update -qq >/dev/null 2>&1 || true
  mkdir -p "$r/home/player" && chown 65534:65534 "$r/home/player"
}
release_root() {
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[$i]}" 2>/dev/null || true; done
  mounted=()
}

# A command as the player: user 65534, nothing in the environment but a home and the display.
as_player() { chroot --userspec=65534:65534 "$root" env -i HOME=/home/player DISPLAY=":$display" "$@"; }

# The window starts and a click on Read opens its report; ends the window it started.
window_reads() {
  local program=$1 shot=$2 pid window count
  as_player "$program" >"$work/window.log" 2>&1 &
  pid=$!
  window=$(timeout 60 xdotool search --sync --name "^Quillmarch - Varnbrook$" 2>/dev/null | head -n 1) ||
    { kill "$pid" 2>/dev/null; cat "$work/window.log"; return 1; }
  sleep 0.5  # nothing to wait on: the window maps before it takes clicks
  xdotool mousemove --window "$window" 60 268 click 1
  for _ in $(seq 100); do
    count=$(xdotool search --name "^Quillmarch - Varnbrook$" 2>/dev/null | wc -l)
    [ "$count" -ge 2 ] && break
    sleep 0.1
  done
  # QUILLMARCH_SCREENSHOTS=FOLDER keeps what the screen showed then, as X window dumps.
  if [ -n "${QUILLMARCH_SCREENSHOTS:-}" ]; then
    xwd -root -silent >"$QUILLMARCH_SCREENSHOTS/$shot.xwd" 2>/dev/null || true
  fi
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null || true
  [ "$count" -ge 2 ] || { cat "$work/window.log"; return 1; }
}

# The host's X server, its socket seen in the roots.
display=97
while [ -e "/tmp/.X11-unix/X$display" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
export DISPLAY=:$display

echo "== What the tarball's files ask of the system"
unpacked=$work/unpacked
rm -rf "$unpacked" && mkdir -p "$unpacked" && tar -C "$unpacked" -xzf "$tarball"
# The newest version of each of glibc's and the C++ runtime's interfaces any file asks for,
# against what glibc 2.35 and GCC 12 give.
asks_at_most() {
  local prefix=$1 limit=$2 object newest=""
  for object in "$unpacked/quillmarch-$version"/bin/* "$unpacked/quillmarch-$version"/lib/*.so* \
    "$unpacked/quillmarch-$version"/plugins/*/*.so; do
    readelf -V --wide "$object" 2>/dev/null | grep -q 'Version needs' || continue
    newest=$(printf '%s\n%s\n' "$newest" "$(readelf -V --wide "$object" |
      sed -n "s/.*Name: ${prefix}_\([0-9.]*\).*/\1/p")" | sed '/^$/d' | sort -V | tail -n 1)
  done
  echo "  newest ${prefix}_: ${newest:-none} (at most $limit)"
  [ -z "$newest" ] || [ "$(printf '%s\n%s\n' "$newest" "$limit" | sort -V | tail -n 1)" = "$limit" ]
}
check "no file asks for more than glibc 2.35" asks_at_most GLIBC 2.35
check "no file asks for more than GCC 12's libstdc++" asks_at_most GLIBCXX 3.4.30
check "no file asks for more than GCC 12's C++ ABI" asks_at_most CXXABI 1.3.13
check "no file asks for more than GCC 12's libgcc_s" asks_at_most GCC 12.0.0
no_runtime_bundled() {
  ! ls "$unpacked/quillmarch-$version/lib" | grep -E '^(libstdc\+\+|libgcc_s|libc|libm)\.so'
}
check "the C++ runtime and glibc come from the system" no_runtime_bundled
licences_carried() { # every bundled library's package has its copyright file beside LICENSE
  local folder="$unpacked/quillmarch-$version"
  [ -f "$folder/LICENSE" ] && grep -q "MIT License" "$folder/LICENSE" &&
    grep -q "LGPL version 3" "$folder/licenses/README.txt" &&
    [ -f "$folder/licenses/common-licenses/LGPL-3" ] &&
    ls "$folder/licenses" | grep -q '^libqt6core6.*\.copyright$'
}
check "the tarball carries the MIT licence and each bundled library's licence" licences_carried

echo "== The tarball in a root with a desktop's libraries only"
make_cached desktop
root=$work/desktop-root
remove_root "$root" && mkdir -p "$root" && tar -C "$root" -xf "$cache/desktop.tar"
prepare_root "$root"
cp "$tarball" "$root/tmp/quillmarch.tar.gz" && chmod 644 "$root/tmp/quillmarch.tar.gz"
check "the tarball unpacks as the player" as_player tar -xzf /tmp/quillmarch.tar.gz -C /home/player
folder=/home/player/quillmarch-$version
no_build_packages() {
  ! chroot "$root" dpkg-query -W -f '${Package}\n' | grep -E '^(libqt6|qt6|libsqlite3)|-dev$'
}
check "no Qt, SQLite or development package is installed in the root" no_build_packages

missing=$(cd "$root$folder" && for object in bin/quillmarch bin/quillmarch-cli lib/*.so* plugins/*/*.so; do
  as_player ldd "$folder/$object" | sed -n "s|^\s*\(\S*\) => not found|$object: \1|p"
done)
if [ -z "$missing" ]; then pass "ldd finds every library of every program, plugin and bundled library"
else fail "ldd finds every library: missing $(echo "$missing" | tr '\n' ' ')"; fi

menu_entry_comes_and_goes() {
  local share=$root/home/player/.local/share
  as_player "$folder/install.sh" >/dev/null &&
    grep -qx "Exec=\"$folder/quillmarch\"" "$share/applications/quillmarch.desktop" &&
    [ "$(find "$share" -type f | wc -l)" -eq 6 ] &&
    as_player "$folder/install.sh" --uninstall >/dev/null &&
    [ -z "$(find "$share" -type f 2>/dev/null)" ] && [ ! -d "$share/icons" ]
}
check "install.sh adds a menu entry and its icons, --uninstall removes those and its folders" \
  menu_entry_comes_and_goes

# The game's own store where the shared fixtures are at hand, else the demo store (cash 70000).
store_file=$work/store.localstorage
if [ -f "$fixture" ]; then
  cp "$fixture" "$store_file"
  start_cash=110267383.736875
else
  echo "note: ../shared/fixtures/steam-save.localstorage is absent: the demo store is used"
  rm -f "$store_file"
  "$repo/build-linux/build/tools/quillmarch-demo-store" "$repo/assets/demo/demo-save.json" \
    "$store_file" >/dev/null
  start_cash=70000
fi
store=/home/player/.config/Game\ Dev\ Tycoon/Local\ Storage/file__0.localstorage
plant_store() {
  mkdir -p "$(dirname "$root$store")"
  cp "$store_file" "$root$store"
  chmod 644 "$root$store"
  chown -R 65534:65534 "$root/home/player/.config"
}
plant_store
read_cash() { as_player "$folder/quillmarch-cli" read | sed -n 's/^cash: //p'; }
check "quillmarch-cli reads the game's store" test "$(read_cash)" = "$start_cash"
check "quillmarch-cli writes it" as_player "$folder/quillmarch-cli" write --cash 4242 --fans 777
check "the save holds the values written" test "$(read_cash)" = "4242"
header_shows() { as_player "$folder/quillmarch-cli" slots | grep -q '^1: .*cash 4242, fans 777'; }
check "the game's own header shows them" header_shows
plant_store
check "the window starts and a click on Read opens its report" \
  window_reads "$folder/quillmarch" tarball
release_root

echo "== The Debian package in a fresh root"
make_cached base
root=$work/deb-root
remove_root "$root" && mkdir -p "$root" && tar -C "$root" -xf "$cache/base.tar"
prepare_root "$root"
cp "$deb" "$root/tmp/" && chmod 644 "$root/tmp/$(basename "$deb")"
apt_installs() {
  chroot "$root" apt-get install -y -qq "/tmp/$(basename "$deb")" >"$work/deb-apt.log" 2>&1 ||
    { tail -n 20 "$work/deb-apt.log"; return 1; }
}
check "apt install ./$(basename "$deb") pulls its dependencies" apt_installs
version_shown() { as_player quillmarch-cli --version | grep -q "$version"; }
check "quillmarch-cli --version" version_shown
check "the package's copyright file is where Debian's policy puts it" \
  grep -q "License: Expat" "$root/usr/share/doc/quillmarch/copyright"
check "the window starts from the package" window_reads /usr/bin/quillmarch deb
release_root

echo "== The tarball in a minimal Debian 11 root (glibc 2.31, GCC 10)"
make_cached bullseye
root=$work/bullseye-root
remove_root "$root" && mkdir -p "$root" && tar -C "$root" -xf "$cache/bullseye.tar"
mkdir -p "$root/home/player" && chown 65534:65534 "$root/home/player"
cp "$tarball" "$root/tmp/quillmarch.tar.gz" && chmod 644 "$root/tmp/quillmarch.tar.gz"
as_player tar -xzf /tmp/quillmarch.tar.gz -C /home/player
# One sentence on standard error naming glibc's version needed and the system's, exit 1.
says_what_lacks() {
  local said status=0
  said=$(as_player "$folder/$1" --version 2>&1 >/dev/null) || status=$?
  echo "  $said"
  [ "$status" -eq 1 ] && [ "$(printf '%s\n' "$said" | wc -l)" -eq 1 ] &&
    printf '%s' "$said" | grep -q '^Quillmarch cannot start on this system: it needs glibc 2.35 or newer (this system has 2.31)'
}
check "the window's launcher says in one sentence what the system lacks" says_what_lacks quillmarch
check "the command line's launcher says it too" says_what_lacks quillmarch-cli
no_entry_made() {
  ! as_player "$folder/install.sh" >/dev/null 2>&1 &&
    [ ! -e "$root/home/player/.local/share/applications/quillmarch.desktop" ]
}
check "install.sh adds no menu entry that cannot start" no_entry_made

echo "Linux release: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
