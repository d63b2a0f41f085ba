#!/usr/bin/env bash
# Sets up the machine, builds, and runs the whole test suite twice: a normal build, then a build
# with AddressSanitizer and UndefinedBehaviorSanitizer. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

jobs=$(nproc)
export ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy LP_NUM_THREADS=0
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

echo "== build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEMBRA_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
echo "== tests"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300
bash scripts/test-server.sh build

echo "== build with sanitizers"
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZEMBRA_SANITIZE=ON -DZEMBRA_WERROR=ON \
  -DZEMBRA_BENCH=OFF >/dev/null
cmake --build build-sanitize -j "$jobs"
echo "== tests with sanitizers"
ctest --test-dir build-sanitize --output-on-failure -j "$jobs" --timeout 600
bash scripts/test-server.sh build-sanitize
echo "== fuzz targets, a few hundred inputs each from their kept corpus"
ZEMBRA_FUZZ_SEED=1 ZEMBRA_FUZZ_RUNS=400 bash scripts/fuzz.sh

echo "== browser build and checks"
bash scripts/test-web.sh
