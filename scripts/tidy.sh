#!/usr/bin/env bash
# Runs the checks of .clang-tidy over the sources of src/, with the compile commands of build/.
# Exits non-zero when any check finds something.
set -euo pipefail
cd "$(dirname "$0")/.."
test -f build/compile_commands.json || cmake -S . -B build -G Ninja >/dev/null
jobs=$(( $(nproc) < 4 ? $(nproc) : 4 ))
git ls-files 'src/*.cpp' | xargs -P "$jobs" -n 8 clang-tidy -p build --quiet --warnings-as-errors='*' 2>/dev/null
