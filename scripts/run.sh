#!/usr/bin/env bash
# Builds the application and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
cmake --preset release
cmake --build --preset release
app=build/release/tovrani
# A desktop session whose keyring is on its bus needs nothing more. Only a bus that exists
# is asked: without an address, D-Bus would start one of its own for the display, and that
# one would outlive the application.
if [[ -z "${DBUS_SESSION_BUS_ADDRESS:-}" && -S "${XDG_RUNTIME_DIR:-/nonexistent}/bus" ]]; then
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus"
fi
if [[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ]]; then
    owned=$(dbus-send --session --dest=org.freedesktop.DBus --print-reply=literal \
        /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner \
        string:org.freedesktop.secrets 2>/dev/null) || true
    if [[ "$owned" == *true* ]]; then
        exec "$app" "$@"
    fi
fi
exec bash scripts/with-keyring.sh --user "$app" "$@"
