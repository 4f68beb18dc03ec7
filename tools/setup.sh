#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12: every missing Debian
# package, then the npm packages the built-in scripts are packed from.
# Idempotent and quiet when everything is already there.
set -euo pipefail

packages=(
  # toolchain
  g++ cmake ninja-build ccache pkg-config
  # script engine and text
  libjavascriptcoregtk-4.1-dev libicu-dev
  # web view: WebKitGTK of the same release as the script engine; the desktop's opener (xdg-open)
  libwebkit2gtk-4.1-dev xdg-utils
  # graphics: EGL and GLES2 on Mesa (llvmpipe when there is no GPU), SDL2 for the window,
  # xkbcommon for a password field's keys read through the X layout
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri libsdl2-dev libxkbcommon-dev
  # fonts and text layout
  libfreetype-dev libharfbuzz-dev libfontconfig-dev fonts-dejavu-core fonts-wqy-microhei fonts-noto-color-emoji
  libcairo2-dev
  # images, archives, data
  zlib1g-dev libpng-dev libstb-dev libgumbo-dev libminizip-dev rapidjson-dev libsqlite3-dev libplist-dev
  # network and crypto
  libcurl4-openssl-dev libssl-dev libboost-dev nettle-dev
  # audio
  libopenal-dev libsndfile1-dev
  # sound and video: FFmpeg's demuxers, decoders, resampler (AAC) and scaler (video frames)
  libavformat-dev libavcodec-dev libavutil-dev libswresample-dev libswscale-dev
  # tests and benchmarks (Xvfb: a display for the window's tests; Xlib: their screenshots of it;
  # setxkbmap: a Cyrillic layout on it)
  libgtest-dev libgmock-dev libbenchmark-dev xvfb libx11-dev libxtst-dev x11-xkb-utils
  # packing the built-in scripts
  nodejs
  # source checks: tools/check-format.sh, tools/check-layering.py
  clang-format python3
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
command -v npm >/dev/null 2>&1 || missing+=(npm)
# Optional: clang (and its libFuzzer) for tools/fuzz.sh, with VOREL_SETUP_FUZZ=1.
if [ "${VOREL_SETUP_FUZZ:-0}" = 1 ]; then
  dpkg-query -W -f='${Status}' clang 2>/dev/null | grep -q 'install ok installed' || missing+=(clang)
fi
# Optional: Chromium for bench/side_by_side.py's browser half, with VOREL_SETUP_BROWSER=1.
if [ "${VOREL_SETUP_BROWSER:-0}" = 1 ]; then
  dpkg-query -W -f='${Status}' chromium 2>/dev/null | grep -q 'install ok installed' || missing+=(chromium)
fi

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# npm packages the build takes its sources from (the built-in scripts' XML
# parser, the HTML parser's C source), as the lockfile pins them; .npmrc keeps
# their install scripts from running. Installed when node_modules is missing,
# and again whenever the lockfile is newer than npm's record of the last
# install (a pull that changed it).
root=$(cd "$(dirname "$0")/.." && pwd)
if [ -f "$root/package-lock.json" ] &&
   [ "$root/package-lock.json" -nt "$root/node_modules/.package-lock.json" ]; then
  (cd "$root" && npm ci --silent --no-audit --no-fund --loglevel=error >/dev/null)
  touch "$root/node_modules/.package-lock.json"
fi
