#!/usr/bin/env bash
# Cross-builds every test of the core, the command line and the presenter for Windows and runs
# each test program under Wine (one Wine process per program), then the window's test under
# Wine on Xvfb. Prints "N passed, N failed" and fails when any test failed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
QUILLMARCH_WINDOWS_TESTS=ON bash scripts/build-windows.sh >/dev/null

packages=(wine wine64 xvfb xauth xdotool)
bash scripts/install-packages.sh "${packages[@]}"

# Wine turns the command line's arguments and xdotool reads window titles in the locale's
# character set: a fresh Debian sets no locale, and the tests' Cyrillic texts need UTF-8.
# C.UTF-8 is glibc's own, there on every system.
case "${LC_ALL:-${LC_CTYPE:-${LANG:-}}}" in
  *UTF-8* | *utf8*) ;;
  *) export LC_ALL=C.UTF-8 ;;
esac

export WINEPREFIX=${QUILLMARCH_WINEPREFIX:-$root/build-windows/wineprefix}
export WINEDEBUG=-all
wineboot -i >/dev/null 2>&1 || true

passed=0
failed=0
tests=$root/build-windows/build/tests
for program in "$tests"/*_test.exe; do
  name=$(basename "$program" .exe)
  log=$tests/$name.log
  status=0
  if [ "$name" = win32_window_test ]; then
    # The window itself needs a display: Xvfb, big enough for the window at twice the scale,
    # with a Wine server of its own.
    wineserver -k 2>/dev/null || true
    (cd "$tests" && timeout 600 xvfb-run -a -s "-screen 0 1920x1200x24" wine "$program" >"$log" 2>&1) ||
      status=$?
    wineserver -k 2>/dev/null || true
  else
    (cd "$tests" && timeout 600 wine "$program" >"$log" 2>&1) || status=$?
  fi
  # The counts, what was skipped and why, and every failure.
  tr -d '\r' <"$log" | grep -E -A1 '^\[  (PASSED|FAILED)  \]|^\[   NOTE   \]|Skipped$|Failure$' |
    grep -v '^--$' || true
  p=$(tr -d '\r' <"$log" | sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\..*/\1/p')
  f=$(tr -d '\r' <"$log" | sed -n 's/^\[  FAILED  \] \([0-9]*\) tests\?, listed below:.*/\1/p')
  passed=$((passed + ${p:-0}))
  failed=$((failed + ${f:-0}))
  if [ "$status" -ne 0 ] && [ -z "$f" ]; then
    echo "$name: ended with status $status"
    failed=$((failed + 1))
  fi
done

# Arguments as the player typed them: a Cyrillic name with quotes.
status=0
bash tests/win32/cli_test.sh "$root/build-windows/build/src/cli/quillmarch-cli.exe" || status=$?
if [ "$status" -eq 0 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi

# The window under Wine on Xvfb: a click on Read, a cash value typed, a click on Write, the
# Staff and All values dialogs. A fresh Wine server, so that nothing left from before holds another
# display.
wineserver -k 2>/dev/null || true
status=0
xvfb-run -a -s "-screen 0 800x600x24" bash tests/win32/window_test.sh \
  "$root/build-windows/build/src/win32/quillmarch.exe" || status=$?
if [ "$status" -eq 0 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi

wineserver -k 2>/dev/null || true

echo "Windows: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
