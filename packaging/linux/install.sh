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
    # The folders install.sh made are named in the entry (lines "# made: ..."), deepest
    # first; each goes where it is empty again.
    made=()
    if [ -f "$entry" ]; then
      while IFS= read -r line; do
        case "$line" in "# made: "*) made+=("${line#\# made: }") ;; esac
      done <"$entry"
    fi
    rm -f "$entry"
    for size in "${sizes[@]}"; do rm -f "$(icon "$size")"; done
    for folder in "${made[@]}"; do rmdir "$folder" 2>/dev/null || true; done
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
# An entry whose program cannot start on this system would do nothing when clicked.
. "$here/lib/check-system.sh"
if ! quillmarch_can_start "$here/bin/quillmarch"; then
  echo "No menu entry was added." >&2
  exit 1
fi
case "$here" in
  *$'\n'*) echo "install.sh: a folder whose name holds a line break cannot be named in a menu entry" >&2; exit 1 ;;
esac
# The folders this makes, deepest first, for --uninstall (kept from an earlier entry too).
made=()
if [ -f "$entry" ]; then
  while IFS= read -r line; do
    case "$line" in "# made: "*) made+=("${line#\# made: }") ;; esac
  done <"$entry"
fi
make_folder() {
  local missing=() folder=$1
  while [ ! -d "$folder" ]; do missing=("$folder" "${missing[@]}"); folder=$(dirname "$folder"); done
  [ ${#missing[@]} -eq 0 ] && return 0
  mkdir -p "$1"
  local i
  for ((i = ${#missing[@]} - 1; i >= 0; i--)); do made+=("${missing[i]}"); done
}
make_folder "$data/applications"
for size in "${sizes[@]}"; do
  make_folder "$(dirname "$(icon "$size")")"
  cp "$here/share/icons/quillmarch-$size.png" "$(icon "$size")"
done

# A desktop entry's values are strings: a backslash is written "\\" (else "\t" in a folder's
# name would become a tab). Exec's program is quoted, with \, ", ` and $ escaped before that,
# and a % is written %%. GLib looks for Exec's program before it turns %% back into %, so a
# folder whose name holds % is started through env, which GLib finds in PATH.
string_value() { printf '%s' "$1" | sed -e 's/\\/\\\\/g' -e 's/^ /\\s/'; }
quoted=$(printf '%s' "$here/quillmarch" | sed -e 's/[\\"`$]/\\&/g' -e 's/\\/\\\\/g' -e 's/%/%%/g')
exec_line="\"$quoted\""
case "$here" in *%*) exec_line="env $exec_line" ;; esac
{
  cat <<ENTRY
[Desktop Entry]
Type=Application
Name=Quillmarch
GenericName=Save editor
Comment=Edit cash, fans and research of a Game Dev Tycoon save
Exec=$exec_line
Path=$(string_value "$here")
Icon=quillmarch
Terminal=false
Categories=Game;
ENTRY
  # Deepest first, each once.
  printf '%s\n' "${made[@]}" | awk 'NF && !seen[$0]++' | awk '{ print length($0) "\t" $0 }' |
    sort -rn | cut -f2- | sed 's/^/# made: /'
} >"$entry"
echo "Added Quillmarch to the menu: $entry"
echo "It starts $here/quillmarch; run ./install.sh again if you move this folder."
