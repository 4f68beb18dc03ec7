#!/usr/bin/env bash
# Builds with AddressSanitizer and UndefinedBehaviorSanitizer (VOREL_SANITIZE=ON)
# in a folder of its own and runs the fuzz corpus replays, the platform SDK's
# tests and the host's tests there, each program once, side by side.
#   tools/sanitize.sh [--parallel N] [--only REGEX] [extra GoogleTest arguments, e.g. --gtest_filter=...]
# --only keeps the test programs whose names match REGEX (e.g. '^plsdk_').
# Build folder: build-sanitize (or $VOREL_SANITIZE_BUILD_DIR). Jobs default to
# half the cores: the instrumented build is heavy. Not part of CI.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VOREL_SANITIZE_BUILD_DIR:-$root/build-sanitize}
jobs=$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))
only=.
while [ $# -gt 0 ]; do
  case $1 in
    --parallel) jobs=$2; shift 2 ;;
    --only) only=$2; shift 2 ;;
    *) break ;;
  esac
done

bash "$root/tools/setup.sh"
generator=()
[ -f "$build/CMakeCache.txt" ] || { command -v ninja >/dev/null && generator=(-G Ninja); }
cmake -S "$root" -B "$build" "${generator[@]}" -DVOREL_SANITIZE=ON -DVOREL_BUILD_BENCH=OFF >/dev/null

# The test programs of the three groups, named as tests/ names them.
mapfile -t targets < <(cmake --build "$build" --target help \
  | sed -n 's/^\([A-Za-z0-9_]*\): .*/\1/p; s/^\.\.\. \([A-Za-z0-9_]*\).*/\1/p' \
  | grep -E '^(fuzz_[a-z0-9]+_replay|plsdk_[a-z0-9_]+_test|host(_[a-z0-9_]+)?_test)$' | grep -E -- "$only" | sort -u)
[ ${#targets[@]} -gt 0 ] || { echo "sanitize.sh: no test targets found in $build" >&2; exit 1; }
cmake --build "$build" --parallel "$jobs" --target "${targets[@]}"

# Leaks are reported at exit of every test program; the host's own
# suppressions (tests/host/lsan.supp) cover the libraries that keep theirs.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/host/lsan.supp}

# Each program runs whole, $jobs at a time, its output in logs/<program>.log.
logs=$build/sanitize-logs
rm -rf "$logs"
mkdir -p "$logs"
run() {
  local program=$1 name
  name=$(basename "$program")
  if timeout 1800 "$program" --gtest_brief=1 "${@:2}" >"$logs/$name.log" 2>&1; then
    echo "passed  $name"
  else
    echo "FAILED  $name (see $logs/$name.log)"
  fi
}
export -f run
export logs
for target in "${targets[@]}"; do
  find "$build/tests" -type f -executable -name "$target"
done | xargs -P "$jobs" -I{} bash -c 'run "$@"' _ {} "$@" | tee "$logs/summary.txt"
! grep -q '^FAILED' "$logs/summary.txt"
