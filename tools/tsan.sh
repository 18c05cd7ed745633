#!/usr/bin/env bash
# Builds the concurrency tests with ThreadSanitizer into build-tsan/ (or
# $TSAN_BUILD_DIR) and runs them; a reported race fails the run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TSAN_BUILD_DIR:-$top/build-tsan}
"$top/tools/deps.sh"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBALLOTIX_TSAN=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target engine_tallyconcurrency engine_votesession engine_bridges sessions_registeredsnapshot
cd "$build"
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1 suppressions=$top/tools/tsan.supp ${TSAN_OPTIONS:-}"
exec ctest --output-on-failure -R '^(engine_tallyconcurrency|engine_votesession|engine_bridges|sessions_registeredsnapshot)$' "$@"
