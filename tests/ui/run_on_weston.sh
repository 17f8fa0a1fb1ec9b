#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a test program (the arguments) on a Wayland compositor of its own: weston's headless
# backend on a private runtime directory, gone again when the program ends.
set -eu
runtime=$(mktemp -d)
chmod 700 "$runtime"
XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --socket=bs-test --idle-time=0 \
    --no-config >"$runtime/weston.log" 2>&1 &
compositor=$!
trap 'kill $compositor 2>/dev/null || true; wait $compositor 2>/dev/null || true; rm -rf "$runtime"' EXIT
tries=0
while [ ! -S "$runtime/bs-test" ]; do
    tries=$((tries + 1))
    if [ $tries -gt 100 ] || ! kill -0 $compositor 2>/dev/null; then
        echo "weston did not start:" >&2
        cat "$runtime/weston.log" >&2
        exit 1
    fi
    sleep 0.1
done
XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=bs-test QT_QPA_PLATFORM=wayland "$@"
