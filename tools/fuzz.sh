#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in their own folder (VOREL_FUZZ=ON)
# and runs each for a while on a copy of its seed corpus.
#   tools/fuzz.sh [seconds per target, default 60] [target ...]
# Targets: json html zip image glbatch displaylist canvas2d. New inputs go to build-fuzz/corpus/<target>;
# crashes to build-fuzz/crash-<target>-*. Copy an input worth keeping into
# tests/fuzz/corpus/<target>/ so the normal build replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(json html zip image glbatch displaylist canvas2d)
build=${VOREL_FUZZ_BUILD_DIR:-build-fuzz}
command -v clang++ >/dev/null || { echo "clang++ is missing: sudo apt-get install clang" >&2; exit 1; }
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DVOREL_FUZZ=ON -DVOREL_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --parallel "${VOREL_JOBS:-4}" --target "${targets[@]/#/fuzz_}"
for target in "${targets[@]}"; do
  mkdir -p "$build/corpus/$target"
  cp -n tests/fuzz/corpus/"$target"/* "$build/corpus/$target/" 2>/dev/null || true
  echo "== fuzz_$target for ${seconds}s"
  EGL_PLATFORM=surfaceless "$build/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=4096 \
    -artifact_prefix="$build/crash-$target-" "$build/corpus/$target"
done
