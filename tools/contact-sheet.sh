#!/usr/bin/env bash
# Draws the contact sheet of the platform SDK's screens: every screen, with
# seeded replies from the loopback platform server, at 640x360, 1280x720,
# 1920x1080, 375x667 and 720x1280; one PNG per size in out/contact-sheet/
# (or the folder given).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VOREL_BUILD_DIR:-$root/build}
folder=${1:-$root/out/contact-sheet}

if [ ! -f "$build/build.ninja" ]; then
    bash "$root/tools/build.sh"
fi
cmake --build "$build" --parallel "${VOREL_JOBS:-4}" --target sdk_contact_sheet
exec "$build/tests/host/sdk_contact_sheet" "$folder"
