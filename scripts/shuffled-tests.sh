#!/usr/bin/env bash
# Runs each test program once, all its tests in one process in an order shuffled from SEED,
# so that no test depends on the ones before it (ctest gives most tests a process of their
# own). The programs that share the keyring run one after another, the others side by side.
#   shuffled-tests.sh BUILD_DIR SEED JOBS
set -euo pipefail
build=$1
seed=$2
jobs=$3
logs="$build/shuffled"
rm -rf "$logs"
mkdir -p "$logs"

mapfile -t programs < <(find "$build/tests" -maxdepth 1 -type f -name 'tovrani_tests_*' -perm -u+x |
    sort)
if ((${#programs[@]} == 0)); then
    echo "No test programs under $build/tests." >&2
    exit 1
fi
plain=()
keyring=()
for program in "${programs[@]}"; do
    if [[ "$program" == *_keyring ]]; then
        keyring+=("$program")
    else
        plain+=("$program")
    fi
done

run() {
    local program=$1 name
    name=$(basename "$program")
    if "$program" --gtest_shuffle --gtest_random_seed="$seed" >"$logs/$name.log" 2>&1; then
        echo "shuffled: $name passed"
    else
        echo "shuffled: $name FAILED (seed $seed); its failures:"
        grep -E '^\[  FAILED  \]|Failure$|^[^ ]+:[0-9]+: ' "$logs/$name.log" | head -40 || true
        tail -5 "$logs/$name.log"
        return 1
    fi
}

export -f run
export logs seed
echo "Each test program once, shuffled with seed $seed (again: GTEST_RANDOM_SEED=$seed)."
# One lane for the keyring programs, in order; the others beside it.
(
    status=0
    for program in "${keyring[@]}"; do
        run "$program" || status=1
    done
    exit "$status"
) &
lane=$!
failed=0
printf '%s\0' "${plain[@]}" | xargs -0 -P "$jobs" -I{} bash -c 'run "$1"' _ {} || failed=1
wait "$lane" || failed=1
total=${#programs[@]}
if ((failed)); then
    echo "Shuffled runs: some of $total programs failed (seed $seed)."
    exit 1
fi
echo "Shuffled runs: all $total programs passed (seed $seed)."
