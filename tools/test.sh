#!/usr/bin/env bash
# Builds everything and runs the whole test suite under CTest.
# Tests run offscreen; those labelled x11 get the X server xvfb-run starts here.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
"$top/tools/build.sh"
cd "$build"
exec xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --output-on-failure --no-tests=error -j "$(nproc)" "$@"
