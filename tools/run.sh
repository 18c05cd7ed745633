#!/usr/bin/env bash
# Builds the application (the program and the modules it loads, not the
# tests) and starts it in its working folder (default ~/Ballotix).
# The application folder is the working folder: courses, logs and settings live there.
# BUILD_DIR and BALLOTIX_CMAKE_ARGS go to tools/build.sh, e.g. with the LMS sync on:
#   BALLOTIX_CMAKE_ARGS="-DBALLOTIX_SWITCH_LMS_SETTINGS_EXTRAS=ON -DBALLOTIX_SWITCH_TOOLBAR_GRADEBOOK_SYNC=ON" \
#     BUILD_DIR=build-lms tools/run.sh
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# Resolved before the change of folder below: a relative one is in the checkout.
build=${BUILD_DIR:-build}
[[ $build == /* ]] || build=$top/$build
# The program's target depends on its modules (src/*/CMakeLists.txt).
BUILD_DIR=$build "$top/tools/build.sh" ballotix
work=${BALLOTIX_HOME:-$HOME/Ballotix}
mkdir -p "$work"
cd "$work"
exec "$build/src/app/ballotix" "$@"
