#!/usr/bin/env bash
# The Windows window under Wine, driven as a player would (needs an X display, xdotool and a
# Wine prefix of the caller's; run by scripts/test-windows.sh under xvfb-run):
#   bash tests/win32/window_test.sh path/to/quillmarch.exe
# Plants a store where the Offline source finds it, clicks Read, closes the report with Enter,
# types a cash value, clicks Write, closes that report with Enter (OK, not Undo), edits in the
# Staff and All values dialogs, copies a slot from its menu, notes, keeps and restores a backup
# in History and undoes that, and checks
# with quillmarch-cli.exe that the store holds the values.
set -euo pipefail
window_exe=$1
build=$(cd "$(dirname "$window_exe")/../.." && pwd)
cli_exe=$build/src/cli/quillmarch-cli.exe
demo_exe=$build/tools/quillmarch-demo-store.exe
here=$(cd "$(dirname "$0")/../.." && pwd)

local_appdata=$(wine cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')
store_dir=$(winepath -u "$local_appdata\\Game Dev Tycoon\\Local Storage" 2>/dev/null)
mkdir -p "$store_dir"
wine "$demo_exe" "$(winepath -w "$here/assets/demo/demo-save.json")" \
  "$(winepath -w "$store_dir/file__0.localstorage")" >/dev/null 2>&1

# The window this script started, ended by its process id only.
window_pid=
end_window() { [ -n "$window_pid" ] && kill "$window_pid" 2>/dev/null; wait "$window_pid" 2>/dev/null || true; }
fail() {
  echo "window test: $1"
  end_window
  exit 1
}

wine "$window_exe" >/dev/null 2>&1 &
window_pid=$!
# Wine makes the window's X window when it creates it and maps it when it is shown: a click
# before then goes nowhere, so the search waits for the window shown.
window=$(timeout 60 xdotool search --sync --onlyvisible --name "^Quillmarch - Varnbrook$" | head -n 1) ||
  fail "no window titled Quillmarch - Varnbrook"
# A report is a window of its own; each step waits until it has come or gone.
reports() { xdotool search --name "^Quillmarch - Varnbrook$" 2>/dev/null | wc -l; }
wait_reports() {
  for _ in $(seq 300); do [ "$(reports)" -eq "$1" ] && return 0; sleep 0.1; done
  fail "$2"
}

xdotool mousemove --window "$window" 60 268 click 1      # Read
wait_reports 2 "no report after Read"
xdotool key Return
wait_reports 1 "the Read report did not close on Enter"
xdotool mousemove --window "$window" 60 106 click 1 key End shift+Home type 424242
xdotool mousemove --window "$window" 210 268 click 1     # Write
wait_reports 2 "no report after Write"
xdotool key Return
wait_reports 1 "the Write report did not close on Enter"

# The Staff dialog: a level of 16 (the x typed with it is filtered out) is refused over the
# dialog, which stays open with the founder's speed typed as 300; the refused level, selected,
# is typed again as 1, then OK and the report's OK.
xdotool mousemove --window "$window" 320 268 click 1     # Staff
dialog=$(timeout 30 xdotool search --sync --onlyvisible --name "^Staff / Персонал$" | head -n 1) ||
  fail "no Staff dialog after a Read"
xdotool mousemove --window "$dialog" 409 46 click 1 key End shift+Home type 300
xdotool mousemove --window "$dialog" 181 46 click 1 key End shift+Home type x16
xdotool key Return
wait_reports 2 "no report after the Staff dialog's OK with a level of 16"
xdotool key Return
wait_reports 1 "the refusal did not close on Enter"
xdotool search --name "^Staff / Персонал$" >/dev/null 2>&1 ||
  fail "the Staff dialog closed when a cell was refused"
xdotool type 1
xdotool key Return
wait_reports 2 "no report after the Staff dialog's OK"
xdotool key Return
wait_reports 1 "the Staff report did not close on Enter"
# The All values dialog: Ctrl+E from the cash box opens it on the slot read, with the focus in
# its search box. The search keeps the research points (the save, the company, the value: three
# rows down the tree); in the value's box "x-" is filtered out (research points are a count:
# digits alone) and the emptied value is refused over the dialog, which stays open with the
# value selected; 321 is typed over it. Five
# Shift+Tabs back reach the research list, whose first item (New Topic) the demo company lacks:
# Down and Space tick it, then OK and the report's OK.
xdotool mousemove --window "$window" 60 106 click 1 key ctrl+e
timeout 30 xdotool search --sync --onlyvisible --name "^All values / Все значения$" >/dev/null ||
  fail "no All values dialog after Ctrl+E"
xdotool type researchPoints
xdotool key Tab Down Down Down Tab End shift+Home
xdotool type x-
xdotool key BackSpace Return
wait_reports 2 "no report after the All values dialog's OK with an empty value"
xdotool key Return
wait_reports 1 "the refusal did not close on Enter"
xdotool search --name "^All values / Все значения$" >/dev/null 2>&1 ||
  fail "the All values dialog closed when a value was refused"
xdotool type 321
xdotool key shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab Down space Return
wait_reports 2 "no report after the All values dialog's OK"
xdotool key Return
wait_reports 1 "the All values report did not close on Enter"
# The slot boxes' menu: a right click on the Slot 1 box, "Copy to slot", "Slot 4" by the
# keyboard, then the report's OK. A menu is a window without a title.
menus() {
  local n=0 id
  for id in $(xdotool search --onlyvisible --classname "quillmarch.exe" 2>/dev/null); do
    [ -z "$(xdotool getwindowname "$id" 2>/dev/null)" ] && n=$((n + 1))
  done
  echo "$n"
}
wait_menus() {
  for _ in $(seq 300); do [ "$(menus)" -ge "$1" ] && return 0; sleep 0.1; done
  fail "$2"
}
xdotool mousemove --window "$window" 30 56 click 3       # the Slot 1 box
wait_menus 1 "no menu on a right click of a slot box"
xdotool key Down Right
wait_menus 2 "no list of slots under Copy to slot"
xdotool key Down Down Return
wait_reports 2 "no report after Copy to slot 4"
xdotool key Return
wait_reports 1 "the copy's report did not close on Enter"
# History: Ctrl+H opens the ticked slot's (Slot 1's) backups, the newest (All values') chosen;
# Down chooses the Staff dialog's. Its note is typed and saved with Enter, Keep is pressed with
# Space, then Restore; the report's Undo (Shift+Tab from its OK) puts the slot back, and the
# Undo's report closes on Enter.
xdotool mousemove --window "$window" 60 106 click 1 key ctrl+h
history=$(timeout 30 xdotool search --sync --onlyvisible --name "^History / История$" | head -n 1) ||
  fail "no History dialog after Ctrl+H"
xdotool key Down Tab Tab
xdotool type "before the big game"
xdotool key Return Tab Tab space Tab space
wait_reports 2 "no report after the History dialog's Restore"
xdotool search --name "^History / История$" >/dev/null 2>&1 &&
  fail "the History dialog stayed open after a restore"
restored=$(wine "$cli_exe" get company.researchPoints | tr -d '\r')
xdotool key shift+Tab space
wait_reports 2 "no report after the restore's Undo"
xdotool key Return
wait_reports 1 "the Undo's report did not close on Enter"
[ "$restored" != "321" ] || fail "the History dialog's Restore left the research points at 321"
wine "$cli_exe" backups | tr -d '\r' | grep -A1 ' (kept)$' | grep -q '^  note: before the big game$' ||
  fail "the backup kept in the History dialog does not show its note"
xdotool windowclose "$window" 2>/dev/null || end_window

cash=$(wine "$cli_exe" read | tr -d '\r' | sed -n 's/^cash: //p')
[ "$cash" = "424242" ] || fail "the store holds cash $cash, not 424242"
speed=$(wine "$cli_exe" read --staff | tr -d '\r' | sed -n 's/^0 Avery: .*speed \([0-9]*\).*/\1/p')
[ "$speed" = "300" ] || fail "the founder's speed is $speed, not 300"
copied=$(wine "$cli_exe" slots | tr -d '\r' | sed -n 's/^4: \([^,]*\),.*/\1/p')
[ "$copied" = "Quillmarch Demo Studio" ] || fail "slot 4 holds \"$copied\", not the copy of slot 1"
wine "$cli_exe" get company.researchCompleted | tr -d '\r' | grep -q '"New Topic"' ||
  fail "New Topic, ticked in All values, is not among the research completed"
points=$(wine "$cli_exe" get company.researchPoints | tr -d '\r')
[ "$points" = "321" ] || fail "the research points are $points, not 321"
echo "window test: Read, a typed cash value, Write, the Staff dialog (after a refused cell), All values (after a refused value), a copy from the slot menu, and History (a note, Keep, Restore and its Undo) reached the store"
