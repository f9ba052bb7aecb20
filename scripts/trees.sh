# The build trees of the test command, sourced by scripts/test.sh, scripts/fuzz.sh and scripts/flaky.sh.
# All live under build/: the normal tree itself (build/, whose application folder is build/app), the
# address + undefined-behaviour tree build/asan (clang, with the fuzz targets in it: one tree serves the
# sanitizer tests and the fuzzing) and the thread-sanitizer tree build/tsan (only the transfer tests and
# what they need are built there).
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"
asan="$build/asan"
tsan="$build/tsan"
jobs="${QUORVAN_JOBS:-$(nproc)}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}"
export NO_AT_BRIDGE=1

# Builds targets of a configured tree (all without targets), going on past a target that fails so that
# the others are there to be tested; false when any failed. After a failure no test program or fuzz
# target runs from an old executable: one whose build (or the build of something it needs) fails is
# removed, so that it shows as not run. Usage: build_targets DIR [TARGET...]
build_targets() {
  local dir="$1"; shift
  local args=()
  for t in "$@"; do args+=(--target "$t"); done
  cmake --build "$dir" -j"$jobs" "${args[@]}" -- -k && return 0
  local programs=() fuzzers=()
  mapfile -t fuzzers < <(find "$dir/tests/fuzz" -maxdepth 1 -type f -name 'fuzz_*' -printf '%f\n' 2>/dev/null)
  if [ $# -eq 0 ]; then
    mapfile -t programs < <(ctest --test-dir "$dir" -N | sed -nE 's/^ *Test +#[0-9]+: (.*)$/\1/p')
    programs+=("${fuzzers[@]}")
  else
    for t in "$@"; do
      if [ "$t" = quorvan_fuzzers ]; then programs+=("${fuzzers[@]}"); else programs+=("$t"); fi
    done
  fi
  for t in "${programs[@]}"; do
    cmake --build "$dir" --target "$t" >/dev/null 2>&1 || find "$dir/tests" -maxdepth 2 -type f -name "$t" -delete
  done
  return 1
}

# The normal tree: scripts/build.sh, which also lays out the application folder.
build_normal() {
  if ! "$root/scripts/build.sh" "$build"; then
    build_targets "$build" >/dev/null 2>&1   # what can be built still is, for the tests
    return 1
  fi
}

configure_asan() {
  CC=clang CXX=clang++ cmake -S "$root" -B "$asan" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 \
    -DQUORVAN_SANITIZE=address,undefined -DQUORVAN_FUZZ=ON >/dev/null
}

build_asan() {
  configure_asan && build_targets "$asan"
}

configure_tsan() {
  cmake -S "$root" -B "$tsan" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 -DQUORVAN_SANITIZE=thread >/dev/null
}

# Names of the test programs of a configured tree with the given label.
labelled_tests() {
  ctest --test-dir "$1" -N -L "$2" | sed -nE 's/^ *Test +#[0-9]+: (.*)$/\1/p'
}

build_tsan() {
  configure_tsan || return 1
  local targets
  mapfile -t targets < <(labelled_tests "$tsan" transfer)
  [ ${#targets[@]} -gt 0 ] || return 0
  build_targets "$tsan" "${targets[@]}"
}
