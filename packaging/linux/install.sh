#!/usr/bin/env bash
# Adds Quillmarch to your desktop's menu: a menu entry and its icons in your own
# ~/.local/share (or $XDG_DATA_HOME), pointing at this folder. No root needed.
#   ./install.sh               adds them (again, after the folder moved)
#   ./install.sh --uninstall   removes exactly those files
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
data=${XDG_DATA_HOME:-$HOME/.local/share}
entry=$data/applications/quillmarch.desktop
sizes=(16 24 32 48 256)
icon() { echo "$data/icons/hicolor/$1x$1/apps/quillmarch.png"; }

# No cache is made or refreshed (update-desktop-database, gtk-update-icon-cache): desktops
# watch these folders, and a cache would be one more file left behind.
case "${1:-}" in
  --uninstall)
    rm -f "$entry"
    for size in "${sizes[@]}"; do rm -f "$(icon "$size")"; done
    echo "Removed Quillmarch's menu entry and icons from $data."
    exit 0
    ;;
  "") ;;
  *)
    echo "Usage: ./install.sh [--uninstall]" >&2
    exit 2
    ;;
esac

[ -x "$here/quillmarch" ] || { echo "install.sh: no quillmarch program in $here" >&2; exit 1; }
# The program's path as a desktop entry quotes it: inside double quotes, with \, ", ` and $
# escaped, each backslash doubled once more by the entry's own string rules, and % doubled.
quoted=$(printf '%s' "$here/quillmarch" |
  sed -e 's/[\\"`$]/\\&/g' -e 's/\\/\\\\/g' -e 's/%/%%/g')
mkdir -p "$data/applications"
for size in "${sizes[@]}"; do
  mkdir -p "$(dirname "$(icon "$size")")"
  cp "$here/share/icons/quillmarch-$size.png" "$(icon "$size")"
done
cat >"$entry" <<ENTRY
[Desktop Entry]
Type=Application
Name=Quillmarch
GenericName=Save editor
Comment=Edit cash, fans and research of a Game Dev Tycoon save
Exec="$quoted"
Path=$here
Icon=quillmarch
Terminal=false
Categories=Game;Utility;
ENTRY
echo "Added Quillmarch to the menu: $entry"
echo "It starts $here/quillmarch; run ./install.sh again if you move this folder."
