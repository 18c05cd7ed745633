#!/usr/bin/env bash
# Runs one Qt Test executable; passes only when it exits 0 and Qt Test
# printed its totals (an executable that dies or exits early fails).
# BALLOTIX_TEST_SHARD=i/n runs only every n-th test function, from the
# i-th on (ballotix_test_shards in cmake/Ballotix.cmake).
set -u
out=$(mktemp)
trap 'rm -f "$out"' EXIT
if [ -n "${BALLOTIX_TEST_SHARD:-}" ]; then
  shard=${BALLOTIX_TEST_SHARD%/*}
  shards=${BALLOTIX_TEST_SHARD#*/}
  mapfile -t functions < <("$1" -functions 2>/dev/null | sed -n 's/^\([A-Za-z_][A-Za-z0-9_]*\)()$/\1/p')
  picked=()
  for i in "${!functions[@]}"; do
    [ $(( i % shards + 1 )) -eq "$shard" ] && picked+=("${functions[$i]}")
  done
  if [ ${#picked[@]} -eq 0 ]; then
    echo "run_qtest: shard $BALLOTIX_TEST_SHARD has no test function" >&2
    exit 1
  fi
  set -- "$@" "${picked[@]}"
fi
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
