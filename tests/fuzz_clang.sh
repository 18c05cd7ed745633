#!/bin/sh
# Compiler launcher of the file-reader fuzzers: CMake hands it the project's
# compiler and its arguments; clang (with libFuzzer) runs them instead, so the
# fuzzers link the libraries the normal compiler built.
clang=$1
shift
shift
exec "$clang" "$@"
