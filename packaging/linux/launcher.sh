#!/bin/sh
# Starts the program of the same name in bin/, once the system's loader says it can: where it
# cannot, one sentence names what the system lacks (lib/check-system.sh). The programs find
# their libraries in lib/ through their own RUNPATH; nothing is added to the environment.
self=$(readlink -f "$0")
here=${self%/*}
. "$here/lib/check-system.sh"
quillmarch_can_start "$here/bin/${self##*/}" || exit 1
exec "$here/bin/${self##*/}" "$@"
