#!/usr/bin/env bash
# The test command: installs what is missing, then runs every stage, also after one has failed:
#   1. the normal build and all its tests,
#   2. the same tests under the address + undefined-behaviour sanitizers (clang; the fuzz targets are
#      built in the same tree),
#   3. the transfer tests under the thread sanitizer (only they and what they need are built),
#   4. a bounded fuzzing run of every reader's fuzz target (QUORVAN_FUZZ_SECONDS each, default 60).
# Each windowed test program runs on an X server of its own. Prints per stage what passed and what
# failed, ends with "N passed, M failed" (test programs of all stages, fuzz targets, and a build that
# failed counts as one failure) and exits non-zero when anything failed. Logs go to build/test-logs.
set -uo pipefail
source "$(dirname "$0")/trees.sh"
logs="$build/test-logs"
mkdir -p "$logs"
summary=()
passed=0
failed=0

note() {  # stage passed-count failed-names...
  local stage="$1" ok="$2"; shift 2
  passed=$((passed + ok))
  failed=$((failed + $#))
  local line="$stage: $ok passed, $# failed"
  [ $# -gt 0 ] && line+=" ($*)"
  summary+=("$line")
  echo "-- $line"
}

# Runs ctest in a tree and notes each test program as passed or failed (also those that never ran), and
# the tree's build when it failed.
run_tests() {  # stage dir build-status [ctest arguments...]
  local stage="$1" dir="$2" built="$3"; shift 3
  local junit="$logs/$stage.xml" log="$logs/$stage.log"
  rm -f "$junit"
  ctest --test-dir "$dir" --output-on-failure -j"$jobs" --output-junit "$junit" "$@" 2>&1 | tee "$log"
  local ok=0 bad=()
  [ "$built" -eq 0 ] || bad+=("build")
  if [ -f "$junit" ]; then
    while read -r status name; do
      if [ "$status" = pass ]; then ok=$((ok + 1)); else bad+=("$name"); fi
    done < <(python3 - "$junit" <<'EOF'
import sys, xml.etree.ElementTree as ET
for case in ET.parse(sys.argv[1]).getroot().iter("testcase"):
    ok = case.get("status") == "run" and case.find("failure") is None and case.find("error") is None
    print("pass" if ok else "fail", case.get("name"))
EOF
)
  else
    bad+=("ctest")
  fi
  # The cases that failed, as GoogleTest named them.
  grep -E '^\[  FAILED  \] [A-Za-z_][A-Za-z_0-9/.]*(, | \(|$)' "$log" |
    sed -E 's/^\[  FAILED  \] //; s/ \(.*//; s/,.*//' | sort -u | sed 's/^/   case failed: /'
  note "$stage" "$ok" "${bad[@]}"
}

if ! "$root/scripts/install-deps.sh"; then
  note "dependencies" 0 "install-deps"
fi

# Builds a tree with its log in build/test-logs; prints the log's end and returns the build's status.
build_logged() {  # stage function
  "$2" >"$logs/$1-build.log" 2>&1
  local rc=$?
  tail -n 3 "$logs/$1-build.log"
  [ "$rc" -eq 0 ] || echo "-- the $1 build failed, see $logs/$1-build.log"
  return "$rc"
}

echo "== 1. normal build and all tests =="
build_logged normal build_normal; built=$?
run_tests normal "$build" "$built"

echo "== 2. address + undefined-behaviour sanitizers (clang), all tests =="
build_logged asan build_asan; built=$?
run_tests asan "$asan" "$built"

echo "== 3. thread sanitizer, transfer tests =="
build_logged tsan build_tsan; built=$?
run_tests tsan "$tsan" "$built" -L transfer

echo "== 4. fuzzing: a bounded run of every reader's fuzz target =="
"$root/scripts/fuzz.sh" "${QUORVAN_FUZZ_SECONDS:-60}" | tee "$logs/fuzz.log"
fuzz_ok=$(grep -c '^fuzz [^:]*: passed' "$logs/fuzz.log")
mapfile -t fuzz_bad < <(sed -nE 's/^fuzz ([^:]*): FAILED.*/fuzz_\1/p' "$logs/fuzz.log")
if [ "$fuzz_ok" -eq 0 ] && [ ${#fuzz_bad[@]} -eq 0 ]; then fuzz_bad=("fuzzing"); fi
note "fuzzing" "$fuzz_ok" "${fuzz_bad[@]}"

echo "== summary =="
for line in "${summary[@]}"; do echo "$line"; done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
