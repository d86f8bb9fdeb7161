#!/bin/sh
# Runs a test binary on the xcb platform under a private X server.
# Exit 77 (a skip for CTest) with a message when no X server can be started.
# Usage: run-under-xvfb.sh <binary> [arguments...]
set -u
if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "xvfb-run not found: no X server for $1, skipped"
    exit 77
fi
if ! xvfb-run -a -s "-screen 0 1280x1024x24" true >/dev/null 2>&1; then
    echo "no X server could be started for $1, skipped"
    exit 77
fi
QT_QPA_PLATFORM=xcb exec xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
