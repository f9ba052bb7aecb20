#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, address + undefined-behaviour sanitizers) and runs each for a
# bounded time over a scratch copy of its seed corpus in tests/fuzz/corpus/<name>; crashes land in
# build-fuzz/crashes/<name>. Usage: scripts/fuzz.sh [seconds-per-target] [target...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
secs="${1:-60}"; shift || true
# The targets with real controls need a display: without one, the whole run goes under one Xvfb.
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$secs" "$@"
fi
build="$root/build-fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVAN_FUZZ=ON \
  -DQUORVAN_SANITIZE=address,undefined >/dev/null
cmake --build "$build" -j"$(nproc)" --target quorvan_fuzzers
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$build"/tests/fuzz/fuzz_*; do [ -x "$f" ] && targets+=("$(basename "$f" | sed 's/^fuzz_//')"); done
fi
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 NO_AT_BRIDGE=1
pids=(); status=0
for t in "${targets[@]}"; do
  work="$build/corpus/$t"; crashes="$build/crashes/$t"
  rm -rf "$work"; mkdir -p "$work" "$crashes"
  [ -d "$root/tests/fuzz/corpus/$t" ] && cp -r "$root/tests/fuzz/corpus/$t/." "$work/"
  # Regression files first: every one of them must pass.
  run=("$build/tests/fuzz/fuzz_$t")
  "${run[@]}" -runs=0 "$work" >"$build/$t.regress.log" 2>&1 || { echo "fuzz $t: seed corpus fails"; status=1; }
  ( "${run[@]}" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$crashes/" "$work" >"$build/$t.log" 2>&1 \
      && echo "fuzz $t: $(grep -o 'Done [0-9]* runs' "$build/$t.log" | tail -1) in ${secs}s, no crash" \
      || { echo "fuzz $t: FAILED, see $build/$t.log and $crashes"; exit 1; } ) &
  pids+=($!)
done
for p in "${pids[@]}"; do wait "$p" || status=1; done
exit $status
