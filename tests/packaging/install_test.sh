#!/usr/bin/env bash
# install.sh in a throw-away home: a folder whose name holds %, a backslash, $, quotes and
# spaces gets an entry that starts the program in its folder (launched through GLib where its
# `gio` is at hand), with one main category; --uninstall removes every file and every folder
# it made, and keeps a folder that was there before.
set -euo pipefail
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

folder="$work/games/we%ird\\tdir \$x \"q\""
mkdir -p "$folder/share/icons"
for size in 16 24 32 48 256; do printf 'png' >"$folder/share/icons/quillmarch-$size.png"; done
# The program says where it was started (printf: echo would read the backslash).
printf '#!/bin/sh\nprintf "%%s" "$(pwd)" > "%s/started"\n' "$work" >"$folder/quillmarch"
chmod +x "$folder/quillmarch"
# The check the entry is made after: the loader can start bin/quillmarch (here true's copy).
mkdir -p "$folder/bin" "$folder/lib"
cp "$(type -P true)" "$folder/bin/quillmarch"
sed -e 's/@GLIBC@/2.35/' -e 's/@GCC@/12/' "$(dirname "$script")/check-system.sh" >"$folder/lib/check-system.sh"
cp "$script" "$folder/install.sh"

data=$work/home/.local/share
mkdir -p "$data/applications"
printf 'other' >"$data/applications/other.desktop"  # there before: stays
entry=$data/applications/quillmarch.desktop
XDG_DATA_HOME=$data bash "$folder/install.sh" >/dev/null

grep -qx 'Exec=env "'"$work"'/games/we%%ird\\\\\\\\tdir \\\\$x \\\\"q\\\\"/quillmarch"' "$entry" ||
  fail "Exec quotes and escapes the folder: $(grep '^Exec=' "$entry")"
grep -qx 'Path='"$work"'/games/we%ird\\\\tdir $x "q"' "$entry" ||
  fail "Path escapes the backslash: $(grep '^Path=' "$entry")"
grep -qx 'Categories=Game;' "$entry" || fail "one main category: $(grep '^Categories=' "$entry")"
[ "$(find "$data" -name '*.png' | wc -l)" -eq 5 ] || fail "five icons"

if command -v gio >/dev/null; then
  gio launch "$entry" || fail "GLib cannot start the entry"
  for _ in $(seq 100); do [ -f "$work/started" ] && break; sleep 0.1; done
  [ "$(cat "$work/started" 2>/dev/null)" = "$folder" ] ||
    fail "the program was not started in its folder: $(cat "$work/started" 2>/dev/null)"
else
  echo "note: gio is absent: the entry is checked by its text only"
fi

XDG_DATA_HOME=$data bash "$folder/install.sh" --uninstall >/dev/null
[ ! -e "$entry" ] || fail "the entry stays"
[ ! -e "$data/icons" ] || fail "folders install.sh made stay: $(find "$data/icons")"
[ "$(cat "$data/applications/other.desktop")" = other ] || fail "a file that was there went"
echo "install.sh: entry, launch and uninstall as expected"
