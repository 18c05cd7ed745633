#!/usr/bin/env bash
# Builds everything and runs the whole test suite under CTest: first every
# test (offscreen; those labelled x11 each start an X server of their own,
# tests/run_x11.sh), then the concurrency tests again under ThreadSanitizer
# (tools/tsan.sh). Arguments go to the first ctest run and skip the
# sanitizer run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# A relative build folder is one in the checkout, wherever the script is run from.
build=${BUILD_DIR:-build}
[[ $build == /* ]] || build=$top/$build
BUILD_DIR=$build "$top/tools/build.sh"
# Built again with nothing changed, the tree must run no step but CMake's
# glob check: a step that runs every time (a file rewritten at configure,
# say) makes each tools/run.sh relink the programs before the window shows.
again=$(BUILD_DIR=$build "$top/tools/build.sh" 2>&1)
steps=$(grep -E '^\[[0-9]+/[0-9]+\] ' <<<"$again" | grep -v -F 'Re-checking globbed directories' || true)
if [ -n "$steps" ]; then
  echo "test.sh: a second build with nothing changed still ran:" >&2
  echo "$steps" >&2
  exit 1
fi

# Most tests spend their time waiting (X server, web engine, timers), so
# CTest runs more of them than there are cores.
(cd "$build" && ctest --output-on-failure --no-tests=error -j "$(( $(nproc) * 3 ))" "$@")
[ $# -eq 0 ] || exit 0
exec "$top/tools/tsan.sh"
