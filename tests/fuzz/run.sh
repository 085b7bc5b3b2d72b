#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, ASan and UBSan, and runs each for the given
# number of seconds (default 20) from its seed corpus. Any finding fails the run; the input
# that caused it is left in the build folder. Longer runs by hand: tests/fuzz/run.sh 600
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-20}
build=${QUILLMARCH_FUZZ_BUILD_DIR:-build-fuzz}

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUILLMARCH_BUILD_FUZZERS=ON -DQUILLMARCH_SANITIZE=ON -DQUILLMARCH_BUILD_GUI=OFF \
  -DQUILLMARCH_BUILD_TESTS=OFF -DQUILLMARCH_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target convert_fuzz fields_fuzz staff_fuzz store_fuzz export_fuzz set_fuzz \
  grammar_fuzz mend_fuzz

# Damaged stores start from the game's own store where the shared fixtures are there.
shared=../shared/fixtures/steam-save.localstorage
[ -f "$shared" ] && export QUILLMARCH_FUZZ_STORE=$PWD/$shared

export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for target in convert fields staff store export set grammar mend; do
  work="$build/corpus-$target"
  mkdir -p "$work"
  echo "== ${target}_fuzz for ${seconds}s"
  log="$build/fuzz-$target.log"
  status=0
  (cd "$build" && "./tests/fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout=10 \
     -rss_limit_mb=4096 -max_len=65536 -print_final_stats=1 \
     "corpus-$target" "../tests/fuzz/corpus/$target") >"$log" 2>&1 || status=$?
  grep -E '^(Done|==[0-9]+==ERROR|SUMMARY|Test unit written)' "$log" || true
  if [ "$status" -ne 0 ]; then
    tail -n 60 "$log"
    exit "$status"
  fi
done
