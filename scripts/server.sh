#!/usr/bin/env bash
# Starts the reference forms server on loopback in the background (PHP's built-in web server).
# Usage: scripts/server.sh PORT DATA-DIR   -> prints the server's pid
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
port="$1"; data="$2"
mkdir -p "$data"
if [ ! -f "$root/server/router.php" ]; then echo "no reference server in this tree" >&2; exit 1; fi
QUORVAN_SERVER_DATA="$data" php -d upload_max_filesize=512M -d post_max_size=512M -S "127.0.0.1:$port" -t "$root/server" "$root/server/router.php" \
  >"$data/server.log" 2>&1 &
pid=$!
for _ in $(seq 50); do
  if curl -s -o /dev/null "http://127.0.0.1:$port/"; then break; fi
  sleep 0.1
done
echo "$pid"
