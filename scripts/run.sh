#!/usr/bin/env bash
# Builds the application and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
cmake --preset release
cmake --build --preset release
app=build/release/tovrani
if [[ ! -x "$app" ]]; then
    echo "Built; the application itself is not there yet."
    exit 0
fi
if ! dbus-send --session --dest=org.freedesktop.DBus --type=method_call --print-reply \
        /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner \
        string:org.freedesktop.secrets 2>/dev/null | grep -q true; then
    echo "No keyring on the session bus: starting your login keyring for Tovrani."
    exec bash scripts/with-keyring.sh --user "$app" "$@"
fi
exec "$app" "$@"
