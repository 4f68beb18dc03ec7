#!/usr/bin/env bash
# Builds with AddressSanitizer and UndefinedBehaviorSanitizer (VOREL_SANITIZE=ON)
# in a folder of its own and runs every test program there (the fuzz corpus
# replays too), each program once, side by side.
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

# Every test program, named as tests/ names them: <area>_..._test, and
# fuzz_<name>_replay for the corpus replays.
mapfile -t targets < <(cmake --build "$build" --target help \
  | sed -n 's/^\([A-Za-z0-9_]*\): .*/\1/p; s/^\.\.\. \([A-Za-z0-9_]*\).*/\1/p' \
  | grep -E '^([a-z0-9_]+_test|fuzz_[a-z0-9]+_replay)$' | grep -E -- "$only" | sort -u)
[ ${#targets[@]} -gt 0 ] || { echo "sanitize.sh: no test targets found in $build" >&2; exit 1; }
cmake --build "$build" --parallel "$jobs" --target "${targets[@]}"

# Leaks are reported at exit of every test program; the host's own
# suppressions (tests/host/lsan.supp) cover the libraries that keep theirs.
# UBSan's (tools/sanitize/ubsan.supp) cover what uninstrumented libraries do
# through our instrumented code.
# GCC 12's runtime records dynamic TLS blocks in its __tls_get_addr
# interceptor, which takes a block that starts 16 bytes into a page for glibc
# 2.19's layout and reads its bounds from the words before it: garbage with
# glibc 2.36, so now and then, by where a block lands, the leak check's tracer
# crashes (SIGSEGV) at exit after every test passed (seen in the display list's
# particle tests; LSAN_OPTIONS=verbosity=1 shows "DTLS 14 at
# 0x000500000127-0x000d00001229" just before). intercept_tls_get_addr=0 turns
# that bookkeeping off; the blocks are then not scanned for pointers.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1:suppressions=$root/tools/sanitize/ubsan.supp}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/host/lsan.supp}

# Each program runs whole, $jobs at a time, its output in logs/<program>.log.
logs=$build/sanitize-logs
rm -rf "$logs"
mkdir -p "$logs"
run() {
  local program=$1 name asan=$ASAN_OPTIONS start
  name=$(basename "$program")
  case $name in
    # The web view's own display runs WebKitGTK in the process, whose threads
    # hold fontconfig's, GLib's and JavaScriptCore's caches from dynamic TLS
    # blocks: with their interception off (above) those show as leaks, and
    # with it on the tracer crashed at exit in each run tried. So this one
    # program runs without the leak check; the sanitizers' other checks stay.
    platform_webkit_display_test) asan+=:detect_leaks=0 ;;
  esac
  start=$SECONDS
  if ASAN_OPTIONS=$asan timeout 1800 "$program" --gtest_brief=1 "${@:2}" >"$logs/$name.log" 2>&1; then
    echo "passed  $name ($((SECONDS - start)) s)"
  else
    echo "FAILED  $name ($((SECONDS - start)) s, see $logs/$name.log)"
  fi
}
export -f run
export logs
started=$SECONDS
for target in "${targets[@]}"; do
  find "$build/tests" -type f -executable -name "$target"
done | xargs -P "$jobs" -I{} bash -c 'run "$@"' _ {} "$@" | tee "$logs/summary.txt"
echo "$(grep -c '^passed' "$logs/summary.txt") of $(wc -l <"$logs/summary.txt") programs passed" \
  "in $((SECONDS - started)) s" | tee -a "$logs/summary.txt"
! grep -q '^FAILED' "$logs/summary.txt"
