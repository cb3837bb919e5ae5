#!/usr/bin/env bash
# Builds with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh

# Every source follows .clang-format.
mapfile -t sources < <(git ls-files --cached --others --exclude-standard \
    'src/*.h' 'src/*.cpp' 'tests/*.h' 'tests/*.cpp' 'bench/*.cpp' 'resources/*.h' 'resources/*.cpp' \
    'fuzz/*.h' 'fuzz/*.cpp')
if ((${#sources[@]})); then
    clang-format --dry-run --Werror "${sources[@]}"
fi

cmake --preset asan
cmake --build --preset asan
jobs=$(nproc)
bash scripts/with-keyring.sh \
    --private ctest --test-dir build/asan --output-on-failure --no-tests=error -j "$jobs" "$@"

# Then each test program once more, its tests in one process in a shuffled order. The seed is
# gtest's own variable when set, else fixed, and printed so that a failure can be replayed.
seed=${GTEST_RANDOM_SEED:-2026}
bash scripts/with-keyring.sh --private bash scripts/shuffled-tests.sh build/asan "$seed" "$jobs"

# The fuzz targets, built with clang in their own folder, each for a fixed number of inputs
# from a fixed seed, then over the large hand-made inputs; a crash fails the run.
cmake --preset fuzz
cmake --build --preset fuzz
ctest --test-dir build/fuzz --output-on-failure --no-tests=error -j "$jobs"
