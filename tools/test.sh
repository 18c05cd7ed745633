#!/usr/bin/env bash
# Builds everything and runs the whole test suite under CTest: first every
# test (offscreen; those labelled x11 get the X server started here), then
# the concurrency tests again under ThreadSanitizer (tools/tsan.sh).
# Arguments go to the first ctest run and skip the sanitizer run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
"$top/tools/build.sh"

# Xvfb picks a free display and writes its number once it accepts clients.
# Started here rather than through xvfb-run, whose clean-up of its own
# temporary folder can fail after the tests and then replace their result.
coproc XVFB { exec Xvfb -displayfd 1 -nolisten tcp -screen 0 1280x1024x24 2>/dev/null; }
xvfb_pid=$XVFB_PID
stop_xvfb() {
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
}
trap stop_xvfb EXIT
display=""
read -r -t 60 display <&"${XVFB[0]}" || true
if [ -z "$display" ]; then
  echo "test.sh: Xvfb did not start" >&2
  exit 1
fi

status=0
(cd "$build" && env -u XAUTHORITY DISPLAY=":$display" \
  ctest --output-on-failure --no-tests=error -j "$(nproc)" "$@") || status=$?
# Stopped before the sanitizer run, which the exec below would leave it beside.
stop_xvfb
trap - EXIT
[ "$status" -eq 0 ] || exit "$status"
[ $# -eq 0 ] || exit 0
exec "$top/tools/tsan.sh"
