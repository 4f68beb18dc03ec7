#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what clang-format makes of it
# (.clang-format at the root) and lists those files. Fix: clang-format -i FILE...
set -euo pipefail
cd "$(dirname "$0")/.."
# Each batch prints its drifting files in one short write, so parallel batches
# never interleave within a line.
drifting=$(git ls-files -z '*.h' '*.hpp' '*.c' '*.cc' '*.cpp' |
  xargs -0 -n 32 -P "$(nproc)" sh -c 'clang-format --dry-run "$@" 2>&1 |
    sed -n "s/^\([^:]*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p" | sort -u' _ | sort -u)
if [ -n "$drifting" ]; then
  echo "check-format: not formatted (fix with clang-format -i):"
  echo "$drifting"
  exit 1
fi
echo "check-format: every tracked C++ file is formatted"
