#!/usr/bin/env bash
# Runs a command on a session bus of its own with a gnome-keyring on it; when the command
# ends, however it ends, the bus and the keyring daemon end with it.
#   --private  fresh home, data and runtime folders and a throw-away keyring (the tests)
#   --user     the user's own folders; the login keyring is unlocked (or created) with a
#              password typed at the terminal
set -euo pipefail
mode=${1:-}
if [[ ("$mode" != --private && "$mode" != --user) || $# -lt 2 ]]; then
    echo "usage: with-keyring.sh --private|--user command..." >&2
    exit 2
fi
shift

scratch=$(mktemp -d /tmp/tovrani-session.XXXXXX)
bus_pid=
keyring_pid=

stop_keyring() {
    [[ -n "$keyring_pid" ]] || return 0
    kill "$keyring_pid" 2>/dev/null || true
    # Not our child, so it cannot be waited for, and init may reap it late; its files are
    # closed once it is gone or a zombie, before the scratch folder goes.
    local state
    for _ in {1..100}; do
        state=Z
        read -r _ _ state _ 2>/dev/null <"/proc/$keyring_pid/stat" || true
        [[ "$state" != Z ]] || break
        sleep 0.05
    done
    keyring_pid=
}
cleanup() {
    stop_keyring
    if [[ -n "$bus_pid" ]]; then
        kill "$bus_pid" 2>/dev/null || true
        wait "$bus_pid" 2>/dev/null || true
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

if [[ "$mode" == "--private" ]]; then
    mkdir -p "$scratch/home" "$scratch/data" "$scratch/config" "$scratch/cache" "$scratch/run"
    export HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config"
    export XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/run"
elif [[ -z "${XDG_RUNTIME_DIR:-}" || ! -d "${XDG_RUNTIME_DIR}" ]]; then
    mkdir -p "$scratch/run"
    export XDG_RUNTIME_DIR="$scratch/run"
fi
chmod 0700 "$XDG_RUNTIME_DIR"

# The bus. As root, dbus-daemon tries to raise its open-file limit to 65536 and, where the
# hard limit is lower and may not be raised (a container), prints "Failed to set fd limit"
# and goes on with the limit it has, which is ample for one session: only that line is
# dropped.
unset DBUS_SESSION_BUS_PID DBUS_SESSION_BUS_WINDOWID DBUS_STARTER_ADDRESS DBUS_STARTER_BUS_TYPE
mkfifo "$scratch/bus-address"
dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$scratch/bus-address" \
    2> >(grep -v --line-buffered 'Failed to set fd limit' >&2) &
bus_pid=$!
address=
read -r address <"$scratch/bus-address" || true
if [[ -z "$address" ]]; then
    echo "Could not start a D-Bus session bus." >&2
    exit 1
fi
export DBUS_SESSION_BUS_ADDRESS="$address"

bus_call() {
    dbus-send --session --print-reply=literal "$@" 2>/dev/null
}

# The address comes before the daemon has finished starting (and writing its warning); an
# answer comes after.
if ! bus_call --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.GetId >/dev/null; then
    echo "Could not start a D-Bus session bus." >&2
    exit 1
fi

# Starts the keyring daemon with the password in the variable password and answers whether
# the default collection, the one the application writes to, is unlocked.
start_keyring() {
    eval "$(printf '%s' "$password" | gnome-keyring-daemon --unlock --components=secrets)"
    export GNOME_KEYRING_CONTROL
    local reply
    for _ in {1..50}; do
        reply=$(bus_call --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets) && break
        sleep 0.1
    done
    keyring_pid=$(awk '{ print $NF }' <<<"$reply")
    if [[ ! "$keyring_pid" =~ ^[0-9]+$ ]]; then
        keyring_pid=
        echo "Could not start the keyring daemon." >&2
        exit 1
    fi
    reply=$(bus_call --dest=org.freedesktop.secrets /org/freedesktop/secrets/aliases/default \
        org.freedesktop.DBus.Properties.Get \
        string:org.freedesktop.Secret.Collection string:Locked) || return 1
    [[ "$reply" == *"boolean false"* ]]
}

# Reads one line into the variable password without echoing it (a last line without a
# newline counts); fails when it is empty.
ask_password() {
    password=
    IFS= read -r -s -p "$1" password || true
    if [[ -t 0 ]]; then echo >&2; fi
    [[ -n "$password" ]]
}

if [[ "$mode" == "--private" ]]; then
    password=$(head -c 24 /dev/urandom | od -An -tx1 | tr -d ' \n')
    if ! start_keyring; then
        echo "The throw-away keyring did not unlock." >&2
        exit 1
    fi
    unset password
else
    keyring_file="${XDG_DATA_HOME:-$HOME/.local/share}/keyrings/login.keyring"
    creating=false
    [[ -e "$keyring_file" ]] || creating=true
    if $creating; then
        echo "Tovrani keeps its PIN in your login keyring, which does not exist yet." \
            "Choose its password; it is asked at every start." >&2
    else
        echo "Tovrani keeps its PIN in your login keyring, and no keyring runs in this" \
            "session: its password unlocks it until Tovrani exits." >&2
    fi
    attempts=1
    [[ -t 0 ]] && attempts=3
    for ((attempt = 1; ; attempt++)); do
        if ! ask_password "Login keyring password: "; then
            echo "No password given: Tovrani is not started." >&2
            exit 1
        fi
        if $creating && [[ -t 0 ]]; then
            first=$password
            if ! ask_password "The same password again: " || [[ "$password" != "$first" ]]; then
                unset first password
                if ((attempt >= attempts)); then
                    echo "The two entries differ: Tovrani is not started." >&2
                    exit 1
                fi
                echo "The two entries differ. Try again (Ctrl+C stops)." >&2
                continue
            fi
            unset first
        fi
        unlocked=true
        start_keyring || unlocked=false
        unset password
        if $unlocked; then break; fi
        stop_keyring
        if ((attempt >= attempts)); then
            echo "That password does not unlock your login keyring: Tovrani is not started." >&2
            exit 1
        fi
        echo "That password does not unlock your login keyring. Try again (Ctrl+C stops)." >&2
    done
fi

status=0
"$@" || status=$?
exit "$status"
