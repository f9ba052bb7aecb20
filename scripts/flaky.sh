#!/usr/bin/env bash
# Measures flakiness: runs the windowed and transfer test programs of the normal tree, the address +
# undefined-behaviour tree and the thread-sanitizer tree N times while busy loops (one per core, each
# bounded in time and killed at the end) load the machine, and reports every GoogleTest case that failed
# at least once, with how often. Builds the trees first (nothing to do when they are up to date).
# Usage: scripts/flaky.sh [N]   (default 10). Exits non-zero when any case failed. Reports in build/flaky.
set -uo pipefail
source "$(dirname "$0")/trees.sh"
rounds="${1:-10}"
work="$build/flaky"
rm -rf "$work"
mkdir -p "$work"

echo "== building the trees =="
build_normal >"$work/normal-build.log" 2>&1 || echo "the normal build failed, see $work/normal-build.log"
build_asan >"$work/asan-build.log" 2>&1 || echo "the asan build failed, see $work/asan-build.log"
build_tsan >"$work/tsan-build.log" 2>&1 || echo "the tsan build failed, see $work/tsan-build.log"

load=()
stop_load() {
  [ ${#load[@]} -gt 0 ] && kill "${load[@]}" 2>/dev/null
  wait 2>/dev/null
}
trap stop_load EXIT
trap 'exit 143' TERM INT HUP
for _ in $(seq "$(nproc)"); do
  timeout 6h sh -c 'while :; do :; done' &
  load+=($!)
done
echo "== $rounds rounds under a load of $(nproc) busy loops =="

for round in $(seq "$rounds"); do
  for tree in normal asan tsan; do
    case "$tree" in
      normal) dir="$build"; labels='gui|transfer' ;;
      asan) dir="$asan"; labels='gui|transfer' ;;
      tsan) dir="$tsan"; labels='transfer' ;;
    esac
    out="$work/$round/$tree"
    mkdir -p "$out"
    # Each program writes its cases' results (GoogleTest's XML) into the round's folder.
    GTEST_OUTPUT="xml:$out/" ctest --test-dir "$dir" -j"$jobs" -L "$labels" --output-on-failure \
      --output-junit "$out.junit.xml" >"$out.log" 2>&1
    echo "round $round, $tree: $(grep -E 'tests passed|No tests were found' "$out.log" | tail -1)"
  done
done
stop_load

echo "== cases that failed at least once =="
python3 - "$work" "$rounds" <<'EOF'
import collections, glob, os, re, sys
import xml.etree.ElementTree as ET

work, rounds = sys.argv[1], int(sys.argv[2])
counts = collections.Counter()
for junit in sorted(glob.glob(os.path.join(work, "*", "*.junit.xml"))):
    tree = os.path.basename(junit).split(".")[0]
    out = junit[: -len(".junit.xml")]
    log = open(out + ".log", errors="replace").read()
    try:
        programs = ET.parse(junit).getroot().iter("testcase")
    except ET.ParseError:
        counts[(tree, "(ctest report unreadable)")] += 1
        continue
    for program in programs:
        name = program.get("name")
        if program.get("status") == "run" and program.find("failure") is None:
            continue
        cases = []
        path = os.path.join(out, name + ".xml")
        if os.path.exists(path):
            try:
                for case in ET.parse(path).getroot().iter("testcase"):
                    if case.find("failure") is not None:
                        cases.append(case.get("classname") + "." + case.get("name"))
            except ET.ParseError:
                pass
        if not cases:
            # Ended without its report (a crash or a sanitizer's abort): the case that was running.
            block = re.search(r"Test +#\d+: " + re.escape(name) + r" .*?(?=\n *\d+/\d+ Test +#|\Z)", log, re.S)
            running = re.findall(r"\[ RUN      \] (\S+)", block.group(0)) if block else []
            cases.append((running[-1] if running else name) + " (the program ended abnormally)")
        for case in cases:
            counts[(tree, case)] += 1
if not counts:
    print("none: every case passed in all %d rounds of every tree" % rounds)
for (tree, case), n in sorted(counts.items()):
    print("%s: %s failed %d of %d rounds" % (tree, case, n, rounds))
sys.exit(1 if counts else 0)
EOF
