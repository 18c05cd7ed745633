#!/usr/bin/env bash
# Runs every command of README.md as written, from the top of a copy of the
# checkout whose tree is the stand-in (standin/), with the real tools/
# scripts: each must build what it says, where it says, and start the
# program in the application folder.
# Usage: readme_commands.sh <source folder>
set -euo pipefail
top=${1:?source folder}
# As a user starts them, not with the settings of the build running this test.
unset BUILD_DIR TSAN_BUILD_DIR BUILD_TYPE BALLOTIX_CMAKE_ARGS TSAN_OPTIONS
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree=$work/checkout
mkdir -p "$tree"
cp -r "$top/tools" "$top/README.md" "$here/standin/." "$tree/"

# The commands: indented lines naming a script in tools/, a trailing
# backslash joining the next line.
mapfile -t commands < <(awk '
  /^    / { line = substr($0, 5); sub(/^ +/, "", line)
            cmd = cmd line
            if (cmd ~ /\\$/) { sub(/\\$/, "", cmd); next }
            if (cmd ~ /\.\/tools\//) print cmd
            cmd = ""; next }
  { cmd = "" }' "$tree/README.md")

failures=0
fail() {
  echo "FAIL: $1: $2"
  failures=$((failures + 1))
}

# check <command> <build folder, from the top> <expected home or "">
check() {
  local cmd=$1 build=$tree/$2 home=$3
  if [ -n "$home" ]; then
    if [ ! -f "$home/started" ]; then
      fail "$cmd" "the program did not start in $home"
      return
    fi
    grep -qxF "folder=$home" "$home/started" || fail "$cmd" "started in another folder"
    grep -qxF "build=$build" "$home/started" || fail "$cmd" "not the program of $build"
    grep -qxF "arguments=" "$home/started" || fail "$cmd" "started with arguments"
    for switch in $(grep -oE 'BALLOTIX_SWITCH_[A-Z_]+=[A-Z]+' <<<"$cmd" || true); do
      grep -qxF "$switch" "$home/started" || fail "$cmd" "built without $switch"
    done
    # The program only: the suite is not built.
    [ ! -e "$build/suite-built" ] || fail "$cmd" "built the whole suite"
  else
    [ -e "$build/suite-built" ] || fail "$cmd" "did not build the whole suite"
    [ -e "$build/suite-ran" ] || fail "$cmd" "did not run the suite"
    [ -e "$tree/build-tsan/tsan-ran" ] || fail "$cmd" "did not run the sanitizer tests"
  fi
}

# run <folder, from the top> <command>: runs it with a new application
# folder, $home.
run() {
  home=$(mktemp -d "$work/home.XXXX")
  if ! (cd "$tree/$1" && BALLOTIX_HOME=$home bash -c "$2") >"$work/out" 2>&1; then
    fail "$2" "failed (in $1)"
    sed 's/^/    /' "$work/out"
    return 1
  fi
}

runs=0 tests=0
for cmd in "${commands[@]}"; do
  echo "README: $cmd"
  build=$(sed -n 's/.*BUILD_DIR=\([^ ]*\).*/\1/p' <<<"$cmd")
  case $cmd in
  *tools/run.sh*)
    runs=$((runs + 1))
    run . "$cmd" && check "$cmd" "${build:-build}" "$home"
    ;;
  *tools/test.sh*)
    tests=$((tests + 1))
    run . "$cmd" && check "$cmd" "${build:-build}" ""
    ;;
  esac
  rm -rf "$tree/build" "$tree/build-tsan" "$tree/${build:-build}"
done
[ "$runs" -gt 0 ] && [ "$tests" -gt 0 ] || fail README.md "no tools/run.sh or tools/test.sh command found"

# A relative build folder is the checkout's, also from another folder.
mkdir -p "$tree/elsewhere"
cmd="BUILD_DIR=build-other ../tools/run.sh"
echo "elsewhere: $cmd"
run elsewhere "$cmd" && check "$cmd" build-other "$home"

[ "$failures" -eq 0 ] || exit 1
echo "all README commands hold"
