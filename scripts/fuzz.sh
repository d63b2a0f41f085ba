#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each on its kept corpus for a few seconds.
#   bash scripts/fuzz.sh [SECONDS] [TARGET...]     (default 5 seconds, every target)
# Without clang it says so and does nothing. New inputs found go to build-fuzz/found/TARGET;
# a crash leaves its input in build-fuzz/ and fails the script. ZEMBRA_FUZZ_SEED fixes libFuzzer's
# seed (0, the default, draws one); ZEMBRA_FUZZ_RUNS runs that many inputs instead of SECONDS, so
# with both the test command's short runs take the same path on every machine, however fast.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-5}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(fuzz_script fuzz_record fuzz_clip fuzz_skin fuzz_utf8 fuzz_catalogue fuzz_settings)
fi

cc=$(command -v clang-14 || command -v clang || true)
cxx=$(command -v clang++-14 || command -v clang++ || true)
if [ -z "$cc" ] || [ -z "$cxx" ]; then
  echo "fuzz: no clang here; the fuzz targets are not built"
  exit 0
fi

jobs=$(( $(nproc) < 4 ? $(nproc) : 4 ))
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" -DZEMBRA_FUZZ=ON -DZEMBRA_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$jobs" --target fuzz_targets

export ASAN_OPTIONS="detect_leaks=0:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
for t in "${targets[@]}"; do
  found=build-fuzz/found/$t
  mkdir -p "$found"
  # The kept corpus is read only; what the run finds goes beside the build.
  if [ -n "${ZEMBRA_FUZZ_RUNS:-}" ]; then
    budget=(-runs="$ZEMBRA_FUZZ_RUNS")
    echo "== $t ($ZEMBRA_FUZZ_RUNS runs)"
  else
    budget=(-max_total_time="$seconds")
    echo "== $t (${seconds} s)"
  fi
  if ! out=$(cd build-fuzz && "./tests/fuzz/$t" "${budget[@]}" -timeout=10 -seed="${ZEMBRA_FUZZ_SEED:-0}" \
    -rss_limit_mb=2048 "found/$t" "../tests/fuzz/corpus/$t" 2>&1); then
    echo "$out" | tail -n 60
    exit 1
  fi
  echo "$out" | grep -E "DONE" | tail -n 1 || true
done
