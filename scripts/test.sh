#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test under Xvfb: the normal build, then the same
# tests under address + undefined-behaviour sanitizers, then the transfer tests under the thread sanitizer.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
export NO_AT_BRIDGE=1
jobs="$(nproc)"
passed=0
run_ctest() {  # build-dir [ctest args]
  local dir="$1"; shift
  local log; log="$(mktemp)"
  xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir "$dir" --output-on-failure -j"$jobs" "$@" | tee "$log"
  local ran; ran=$(sed -nE 's/.*tests passed, 0 tests failed out of ([0-9]+).*/\1/p' "$log" | tail -1)
  passed=$((passed + ${ran:-0}))
  rm -f "$log"
}

echo "== build and tests =="
"$root/scripts/build.sh" "$root/build"
run_ctest "$root/build"

echo "== address + undefined-behaviour sanitizers =="
"$root/scripts/build.sh" "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DQUORVAN_SANITIZE=address,undefined
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_ctest "$root/build-asan"

if grep -rqs 'LABEL transfer' "$root/tests" --include=CMakeLists.txt; then
  echo "== thread sanitizer over the transfer tests =="
  "$root/scripts/build.sh" "$root/build-tsan" -DCMAKE_BUILD_TYPE=Debug -DQUORVAN_SANITIZE=thread
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 run_ctest "$root/build-tsan" -L transfer
fi
echo "== fuzzing: a bounded run of every reader's fuzz target =="
fuzzlog="$(mktemp)"
"$root/scripts/fuzz.sh" "${QUORVAN_FUZZ_SECONDS:-60}" | tee "$fuzzlog"
passed=$((passed + $(grep -c 'no crash' "$fuzzlog")))
rm -f "$fuzzlog"
echo "All test runs passed."
echo "$passed passed, 0 failed"
