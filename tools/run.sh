#!/usr/bin/env bash
# Sets up, builds and runs the host app on the bundled example game: in a window
# when there is a display, else headless with a screenshot in out/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VOREL_BUILD_DIR:-$root/build}

bash "$root/tools/build.sh"
mkdir -p "$root/out"
exec "$build/host/vorel-host" --data "$root/out/data" --screenshot "$root/out/screenshot.png" "$@"
