#!/usr/bin/env bash
# Builds the application and starts it in its working folder (default ~/Ballotix).
# The application folder is the working folder: courses, logs and settings live there.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/build.sh"
work=${BALLOTIX_HOME:-$HOME/Ballotix}
mkdir -p "$work"
cd "$work"
exec "${BUILD_DIR:-$top/build}/src/app/ballotix" "$@"
