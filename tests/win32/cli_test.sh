#!/usr/bin/env bash
# quillmarch-cli.exe under Wine with a Cyrillic, quoted company name: the arguments reach the
# program as the player typed them, and the store holds exactly that name.
#   bash tests/win32/cli_test.sh path/to/quillmarch-cli.exe   (a Wine prefix of the caller's)
set -euo pipefail
cli_exe=$1
build=$(cd "$(dirname "$cli_exe")/../.." && pwd)
here=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
wine "$build/tools/quillmarch-demo-store.exe" "$(winepath -w "$here/assets/demo/demo-save.json")" \
  "$(winepath -w "$work/store.localstorage")" >/dev/null 2>&1
store=$(winepath -w "$work/store.localstorage")
name='Студия "Y"'
wine "$cli_exe" write --path "$store" --name "$name" >/dev/null
shown=$(wine "$cli_exe" read --path "$store" | tr -d '\r' | sed -n 's/^name: //p')
if [ "$shown" != "$name" ]; then
  echo "cli test: the store holds the name '$shown', not '$name'"
  exit 1
fi
echo "cli test: a Cyrillic name with quotes reached the store as typed"
