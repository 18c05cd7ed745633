#!/usr/bin/env bash
# Configures and builds the project into build/ (or $BUILD_DIR); arguments
# name the targets to build, everything by default.
# BALLOTIX_CMAKE_ARGS adds CMake arguments, e.g. a build switch:
#   BALLOTIX_CMAKE_ARGS="-DBALLOTIX_SWITCH_LMS_SETTINGS_EXTRAS=ON" tools/build.sh
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# A relative build folder is one in the checkout, wherever the script is run from.
build=${BUILD_DIR:-build}
[[ $build == /* ]] || build=$top/$build
"$top/tools/deps.sh"
# Split on blanks, as a shell would; no argument needs blanks of its own.
read -r -a extra <<<"${BALLOTIX_CMAKE_ARGS:-}"
# clang, whose precompiled headers hold the templates they instantiate: a
# test compiles in a third of GCC's time (cmake/Ballotix.cmake).
# Line tables only (-g1): each of the ~280 programs carries its own copy of
# the libraries' debug information, and full information made the build
# folder 5.8 GB, more than a CI machine may have free; line tables give 2 GB.
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  "${extra[@]}" >/dev/null
# moc's scan of a target reruns only when a file it scanned changes, so a
# Q_OBJECT header added to a globbed folder would be missed: a target whose
# file list CMake has just rewritten (its AutogenInfo.json) is scanned again.
while IFS= read -r info; do
  target=${info%_autogen.dir/AutogenInfo.json}
  stamp=${info%/CMakeFiles/*}/${target##*/}_autogen/timestamp
  if [ "$info" -nt "$stamp" ]; then rm -f "$stamp"; fi
done < <(find "$build" -path '*/CMakeFiles/*_autogen.dir/AutogenInfo.json')
targets=()
[ $# -eq 0 ] || targets=(--target "$@")
cmake --build "$build" -j "$(nproc)" "${targets[@]}"
