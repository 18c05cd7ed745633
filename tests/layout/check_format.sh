#!/usr/bin/env bash
# Every C++ file under src/, platform/, tests/ and bench/ is formatted as
# .clang-format says (clang-format 14, as tools/debian-packages.txt installs
# it): a dry run that would change any file fails, naming the files.
# Usage: check_format.sh <source folder>
set -euo pipefail
top=${1:?source folder}
cd "$top"
format=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$format" ]; then
    echo "clang-format not found (tools/deps.sh installs it)"
    exit 1
fi
mapfile -d '' files < <(find src platform tests bench -type f \
    \( -name '*.cpp' -o -name '*.h' -o -name '*.c' -o -name '*.hpp' \) -print0 | sort -z)
# One run over all files; each difference is reported as
# "<file>:<line>:<column>: error: code should be clang-formatted".
report=$(printf '%s\0' "${files[@]}" | xargs -0 "$format" --dry-run --Werror --style=file 2>&1 || true)
mapfile -t differing < <(grep -oE '^[^:]+:[0-9]+:[0-9]+: error' <<<"$report" | cut -d: -f1 | sort -u)
if [ "${#differing[@]}" -eq 0 ] && grep -q 'error' <<<"$report"; then
    echo "$report"
    exit 1
fi
if [ "${#differing[@]}" -gt 0 ]; then
    printf 'differs from .clang-format: %s\n' "${differing[@]}"
    echo "${#differing[@]} of ${#files[@]} files differ; run $format -i on them"
    exit 1
fi
echo "${#files[@]} files formatted as .clang-format says"
