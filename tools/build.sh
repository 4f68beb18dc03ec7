#!/usr/bin/env bash
# Installs what is missing, configures and builds into build/ (or $VOREL_BUILD_DIR).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VOREL_BUILD_DIR:-$root/build}

bash "$root/tools/setup.sh"
generator=()
[ -f "$build/CMakeCache.txt" ] || { command -v ninja >/dev/null && generator=(-G Ninja); }
cmake -S "$root" -B "$build" "${generator[@]}" ${VOREL_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" --parallel "$(nproc)"
