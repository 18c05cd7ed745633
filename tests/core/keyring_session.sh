#!/bin/sh
# Runs a test inside a session bus of its own with a gnome-keyring started
# and unlocked there, under a HOME and XDG_RUNTIME_DIR of its own, so the
# user's keyring is never touched. When no keyring can start, the test still
# runs, told why in BALLOTIX_KEYRING_SKIP, and skips.
set -u
if ! command -v dbus-run-session >/dev/null 2>&1; then
  BALLOTIX_KEYRING_SKIP="dbus-run-session is not installed" exec "$@"
fi
if ! command -v gnome-keyring-daemon >/dev/null 2>&1; then
  BALLOTIX_KEYRING_SKIP="gnome-keyring-daemon is not installed" exec "$@"
fi
home=$(mktemp -d) || exit 1
trap 'rm -rf "$home"' EXIT
mkdir -m 0700 "$home/run"
HOME="$home" XDG_RUNTIME_DIR="$home/run" dbus-run-session -- sh -c '
  if ! printf "ballotix-test" | gnome-keyring-daemon --unlock --components=secrets >"$HOME/keyring.env" 2>"$HOME/keyring.err"; then
    export BALLOTIX_KEYRING_SKIP="gnome-keyring-daemon did not start: $(cat "$HOME/keyring.err")"
  fi
  "$@"
' sh "$@"
