#!/usr/bin/env bash
# The keyring wrapper of the run and test commands: the command runs on a bus with an
# unlocked keyring, its exit status comes back, and the bus and keyring daemons it started
# are gone afterwards, however the command ended; a wrong or missing keyring password
# stops before the command runs.
set -uo pipefail
wrapper=${1:?usage: WithKeyringTest.sh path/to/with-keyring.sh}
work=$(mktemp -d /tmp/tovrani-wrapper-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Every process the wrapper starts inherits the marker; none may be left running.
marker="TOVRANI_WRAPPER_TEST=$$-$RANDOM"
left_running() {
    local environ state
    # -z: the entries of an environment end in NUL.
    grep -lzx "$marker" /proc/[0-9]*/environ 2>/dev/null | while read -r environ; do
        state=
        read -r _ _ state _ 2>/dev/null <"${environ%/environ}/stat" || continue
        [[ "$state" != Z ]] || continue
        tr '\0' ' ' <"${environ%/environ}/cmdline"
        echo
    done
}

# Runs the wrapper under the name label with the marker, the variables of extra_env and the
# given standard input; sets status, out, err. The command inner reports whether the
# keyring is locked.
# shellcheck disable=SC2016
inner='echo "bus=$(dbus-send --session --print-reply=literal --dest=org.freedesktop.secrets \
    /org/freedesktop/secrets/aliases/default org.freedesktop.DBus.Properties.Get \
    string:org.freedesktop.Secret.Collection string:Locked)"'
run() {
    local input=$1
    shift
    status=0
    printf '%s' "$input" >"$work/in"
    env "$marker" DISPLAY= "${extra_env[@]}" bash "$wrapper" "$@" \
        <"$work/in" >"$work/out" 2>"$work/err" || status=$?
    out=$(cat "$work/out")
    err=$(cat "$work/err")
    local left
    left=$(left_running)
    [[ -z "$left" ]] || fail "$label: still running after it ended: $left"
    if grep -q "fd limit" <<<"$err"; then fail "$label: printed the fd limit warning"; fi
}
expect_ran_unlocked() {
    [[ "$out" == *"bus="*"boolean false"* ]] ||
        fail "$label: the command did not see an unlocked keyring: $out / $err"
}

extra_env=()

# The tests' own mode: a throw-away keyring, the command's exit status, its folders gone.
label=private
run "" --private bash -c "$inner; echo home=\$HOME; exit 7"
[[ $status -eq 7 ]] || fail "$label: exit status $status, not 7"
expect_ran_unlocked
home=$(sed -n 's/^home=//p' <<<"$out")
[[ -n "$home" && ! -e "$home" ]] || fail "$label: the scratch home '$home' is still there"

# A command that is killed still ends the daemons.
label=killed
run "" --private bash -c 'kill -KILL $$'
[[ $status -eq 137 ]] || fail "$label: exit status $status, not 137"

# The user's mode, in a scratch home: the first password creates the keyring, the same one
# (also without a final newline) unlocks it again; a wrong or an empty one stops.
mkdir -p "$work/user/data" "$work/user/config"
extra_env=(HOME="$work/user" XDG_DATA_HOME="$work/user/data" XDG_CONFIG_HOME="$work/user/config"
    XDG_RUNTIME_DIR=)
label=create
run $'first password\n' --user bash -c "$inner"
[[ $status -eq 0 ]] || fail "$label: exit status $status: $err"
expect_ran_unlocked
[[ -f "$work/user/data/keyrings/login.keyring" ]] || fail "$label: no login keyring was written"

cases=(
    # input (printf %b)|exit status|what stderr says (empty: the command ran, unlocked)
    'first password|0|'
    'wrong password\n|1|does not unlock'
    '\n|1|No password given'
    '|1|No password given'
)
for case in "${cases[@]}"; do
    IFS='|' read -r raw expected message <<<"$case"
    printf -v input '%b' "$raw"
    label="user input '$raw'"
    run "$input" --user bash -c "$inner"
    [[ $status -eq $expected ]] || fail "$label: exit status $status, not $expected: $err"
    if [[ -z "$message" ]]; then
        expect_ran_unlocked
    else
        [[ -z "$out" ]] || fail "$label: the command ran: $out"
        [[ "$err" == *"$message"* ]] || fail "$label: stderr does not say '$message': $err"
    fi
done

if ((failures)); then
    echo "$failures failure(s)"
    exit 1
fi
echo "all passed"
