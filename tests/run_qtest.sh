#!/usr/bin/env bash
# Runs one Qt Test executable; passes only when it exits 0 and Qt Test
# printed its totals (an executable that dies or exits early fails).
set -u
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$@" 2>&1 | tee "$out"
rc=${PIPESTATUS[0]}
if [ "$rc" -ne 0 ]; then
  echo "run_qtest: exit code $rc" >&2
  exit 1
fi
if ! grep -q -E '^Totals: [0-9]+ passed, 0 failed' "$out"; then
  echo "run_qtest: no Qt Test totals printed" >&2
  exit 1
fi
