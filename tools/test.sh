#!/usr/bin/env bash
# Builds everything and runs the whole test suite under CTest: first every
# test (offscreen; those labelled x11 get the X server xvfb-run starts here),
# then the concurrency tests again under ThreadSanitizer (tools/tsan.sh).
# Arguments go to the first ctest run and skip the sanitizer run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
"$top/tools/build.sh"
(cd "$build" && xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --output-on-failure --no-tests=error -j "$(nproc)" "$@")
[ $# -eq 0 ] || exit 0
exec "$top/tools/tsan.sh"
