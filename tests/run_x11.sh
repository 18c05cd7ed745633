#!/usr/bin/env bash
# Runs a command on an X server of its own (Xvfb), so the windows, focus and
# stacking of tests running side by side never meet. Xvfb picks a free
# display and writes its number once it accepts clients. The screen is
# 1280x1024 unless BALLOTIX_X11_SCREEN gives another size (WIDTHxHEIGHT).
set -u
screen="${BALLOTIX_X11_SCREEN:-1280x1024}"
coproc XVFB { exec Xvfb -displayfd 1 -nolisten tcp -screen 0 "${screen}x24" 2>/dev/null; }
xvfb_pid=$XVFB_PID
trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null' EXIT
display=""
read -r -t 60 display <&"${XVFB[0]}" || true
if [ -z "$display" ]; then
  echo "run_x11: Xvfb did not start" >&2
  exit 1
fi
unset XAUTHORITY
DISPLAY=":$display" "$@"
