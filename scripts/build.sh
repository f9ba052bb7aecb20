#!/usr/bin/env bash
# Builds into a build folder and lays out the application folder (program, pictures, companion programs).
# Usage: scripts/build.sh [--program] [build-dir] [extra cmake arguments...]
#   --program  builds the program and its companion programs only (the target "application"), no tests
# The built-in server address is the build folder's CMake cache variable QUORVAN_SERVER_URL. It is set from
# QUORVAN_SERVER_URL in the environment when that is set; otherwise a new build folder gets CMake's
# default (http://localhost:8080/, where scripts/run.sh starts the reference server) and a build folder
# configured before keeps the address it has. The address in use is printed at the end.
# QUORVAN_JOBS (environment): build jobs at a time, default as many as there are cores.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
targets=()
if [ "${1:-}" = "--program" ]; then
  targets=(--target application)
  shift
fi
build="${1:-$root/build}"; shift || true
address=()
if [ -n "${QUORVAN_SERVER_URL:-}" ]; then address=(-DQUORVAN_SERVER_URL="$QUORVAN_SERVER_URL"); fi
cmake -S "$root" -B "$build" "${address[@]}" "$@" >/dev/null
cmake --build "$build" -j"${QUORVAN_JOBS:-$(nproc)}" "${targets[@]}"
cmake --install "$build" --prefix "$build/app" >/dev/null
url="$(sed -n 's/^QUORVAN_SERVER_URL:STRING=//p' "$build/CMakeCache.txt")"
echo "Application folder: $build/app (forms server address built in: $url)"
