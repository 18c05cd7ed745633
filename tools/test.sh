#!/usr/bin/env bash
# Builds everything and runs the whole test suite under CTest: first every
# test (offscreen; those labelled x11 each start an X server of their own,
# tests/run_x11.sh), then the concurrency tests again under ThreadSanitizer
# (tools/tsan.sh). Arguments go to the first ctest run and skip the
# sanitizer run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
"$top/tools/build.sh"

# Most tests spend their time waiting (X server, web engine, timers), so
# CTest runs more of them than there are cores.
(cd "$build" && ctest --output-on-failure --no-tests=error -j "$(( $(nproc) * 3 ))" "$@")
[ $# -eq 0 ] || exit 0
exec "$top/tools/tsan.sh"
