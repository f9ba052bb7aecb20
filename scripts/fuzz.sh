#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, address + undefined-behaviour sanitizers, in the build/asan tree
# that the sanitizer tests share) and runs each for a bounded time over a scratch copy of its seed corpus
# in tests/fuzz/corpus/<name>, as many at a time as there are cores, each on an X server of its own (the
# form targets build real windows). Every seed must pass first. Crashes land in build/asan/fuzz/crashes/<name>.
# Usage: scripts/fuzz.sh [seconds-per-target] [target...]   (seconds: default QUORVAN_FUZZ_SECONDS or 60)
# Prints one line per target, "fuzz NAME: passed ..." or "fuzz NAME: FAILED ..."; exits non-zero when any failed.
# A target may have tests/fuzz/NAME.options: lines of libFuzzer flags ("-dict=" names a file of tests/fuzz),
# "seeds=FOLDER" (a folder of tests/fuzz whose files join its seeds) and "generated=templates" (the big
# hostile templates, written by make_hostile_templates, join its seeds).
set -uo pipefail
source "$(dirname "$0")/trees.sh"
secs="${1:-${QUORVAN_FUZZ_SECONDS:-60}}"; shift || true
out="$asan/fuzz"
mkdir -p "$out"

if ! configure_asan || ! build_targets "$asan" quorvan_fuzzers >"$out.build.log" 2>&1; then
  echo "fuzz: the fuzz targets did not all build, see $out.build.log"
fi
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in "$root"/tests/fuzz/fuzz_*.cpp; do targets+=("$(basename "$src" .cpp | sed 's/^fuzz_//')"); done
fi

export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
run_target() {  # name
  local t="$1" exe="$asan/tests/fuzz/fuzz_$1" work="$out/corpus/$1" crashes="$out/crashes/$1"
  if [ ! -x "$exe" ]; then
    echo "fuzz $t: FAILED, not built (see $out.build.log)"; return 1
  fi
  rm -rf "$work"; mkdir -p "$work" "$crashes"
  [ -d "$root/tests/fuzz/corpus/$t" ] && cp -r "$root/tests/fuzz/corpus/$t/." "$work/"
  local flags=() line
  if [ -f "$root/tests/fuzz/$t.options" ]; then
    while IFS= read -r line; do
      case "$line" in
        -dict=*) flags+=("-dict=$root/tests/fuzz/${line#-dict=}") ;;
        -*) flags+=("$line") ;;
        seeds=*) cp "$root/tests/fuzz/${line#seeds=}"/* "$work/" ;;
        generated=templates)
          if ! "$asan/tests/fuzz/make_hostile_templates" "$work"; then
            echo "fuzz $t: FAILED, its generated seeds could not be written"; return 1
          fi ;;
      esac
    done <"$root/tests/fuzz/$t.options"
  fi
  local display=("$root/tests/support/own-display.sh" --)
  if ! "${display[@]}" "$exe" "${flags[@]}" -runs=0 "$work" >"$out/$t.regress.log" 2>&1; then
    echo "fuzz $t: FAILED, a seed of its corpus fails, see $out/$t.regress.log"; return 1
  fi
  # -timeout: one input running this long is a finding; generous, for a loaded machine.
  if "${display[@]}" "$exe" "${flags[@]}" -max_total_time="$secs" -timeout=60 -rss_limit_mb=2048 \
       -artifact_prefix="$crashes/" "$work" >"$out/$t.log" 2>&1; then
    echo "fuzz $t: passed, $(grep -o 'Done [0-9]* runs' "$out/$t.log" | tail -1) in ${secs}s, no crash"
  else
    echo "fuzz $t: FAILED, see $out/$t.log and $crashes"; return 1
  fi
}

status=0
running=0
for t in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
  run_target "$t" &
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
  wait -n || status=1
  running=$((running - 1))
done
exit $status
