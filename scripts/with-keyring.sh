#!/usr/bin/env bash
# Runs a command in a private D-Bus session with a gnome-keyring on it.
#   --private  fresh home, data and runtime folders and a throw-away keyring (the tests)
#   --user     the user's own folders; the login keyring is unlocked (or created) with a
#              password typed at the terminal
set -euo pipefail
mode=${1:?usage: with-keyring.sh --private|--user command...}
shift
if [[ -z "${TOVRANI_IN_KEYRING_SESSION:-}" ]]; then
    if [[ "$mode" == "--private" ]]; then
        scratch=$(mktemp -d /tmp/tovrani-session.XXXXXX)
        trap 'rm -rf "$scratch"' EXIT
        mkdir -p "$scratch/home" "$scratch/data" "$scratch/config" "$scratch/cache" "$scratch/run"
        export HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config"
        export XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/run"
    elif [[ -z "${XDG_RUNTIME_DIR:-}" || ! -d "${XDG_RUNTIME_DIR}" ]]; then
        export XDG_RUNTIME_DIR
        XDG_RUNTIME_DIR=$(mktemp -d /tmp/tovrani-run.XXXXXX)
    fi
    chmod 0700 "$XDG_RUNTIME_DIR"
    export TOVRANI_IN_KEYRING_SESSION=1
    status=0
    dbus-run-session -- "$0" "$mode" "$@" || status=$?
    exit $status
fi
if [[ "$mode" == "--private" ]]; then
    password=$(head -c 24 /dev/urandom | od -An -tx1 | tr -d ' \n')
else
    read -r -s -p "Keyring password (unlocks, or on first use creates, your login keyring): " password
    echo
fi
eval "$(printf '%s' "$password" | gnome-keyring-daemon --unlock --components=secrets)"
export GNOME_KEYRING_CONTROL
unset password
exec "$@"
