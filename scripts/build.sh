#!/usr/bin/env bash
# Builds into a build folder and lays out the application folder (program, pictures, companion programs).
# Usage: scripts/build.sh [build-dir] [extra cmake arguments...]
# QUORVAN_SERVER_URL (environment) sets the built-in server address; default http://localhost:8080/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"; shift || true
url="${QUORVAN_SERVER_URL:-http://localhost:8080/}"
cmake -S "$root" -B "$build" -DQUORVAN_SERVER_URL="$url" "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"
cmake --install "$build" --prefix "$build/app" >/dev/null
echo "Application folder: $build/app"
