#!/usr/bin/env bash
# Builds the concurrency tests (every test labelled "concurrency") with
# ThreadSanitizer into build-tsan/ (or $TSAN_BUILD_DIR) and runs them; a
# reported race fails the run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# A relative build folder is one in the checkout, wherever the script is run from.
build=${TSAN_BUILD_DIR:-build-tsan}
[[ $build == /* ]] || build=$top/$build
"$top/tools/deps.sh"
# Line tables are all a race report needs (-g1); full debug information
# would cost this build a fifth more.
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBALLOTIX_TSAN=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" >/dev/null
# A test's name is its target's name (add_ballotix_test).
mapfile -t targets < <(cd "$build" && ctest -N -L '^concurrency$' | sed -n 's/^ *Test *#[0-9]*: *//p')
if [ ${#targets[@]} -eq 0 ]; then
  echo "tsan.sh: no test is labelled concurrency" >&2
  exit 1
fi
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"
cd "$build"
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1 suppressions=$top/tools/tsan.supp ${TSAN_OPTIONS:-}"
exec ctest --output-on-failure --no-tests=error -j "$(nproc)" -L '^concurrency$' "$@"
