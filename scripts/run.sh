#!/usr/bin/env bash
# Installs what is missing, builds, starts the reference forms server on loopback and starts the program.
# Without a display the program runs under Xvfb and a screenshot is saved.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
export QUORVAN_SERVER_URL="${QUORVAN_SERVER_URL:-http://localhost:8080/}"
"$root/scripts/build.sh" "$root/build"
app="$root/build/app"

port=$(echo "$QUORVAN_SERVER_URL" | sed -nE 's#^http://(localhost|127\.0\.0\.1)(:([0-9]+))?/.*#\3#p')
server_pid=""
if echo "$QUORVAN_SERVER_URL" | grep -qE '^http://(localhost|127\.0\.0\.1)[:/]' && [ -f "$root/server/router.php" ]; then
  port="${port:-80}"
  server_pid=$("$root/scripts/server.sh" "$port" "$root/build/server-data")
  echo "Reference forms server on http://127.0.0.1:$port/ (data in $root/build/server-data)"
fi
trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true' EXIT

cd "$app"   # the capture programs are run from the current folder
if [ -n "${DISPLAY:-}" ]; then
  ./QuorvanForms
else
  shot="$root/build/screenshot.png"
  echo "No display: running under Xvfb for a look; a screenshot will be saved to $shot"
  # Nobody can answer its windows there, so the program is ended once the picture is taken.
  xvfb-run -a -s "-screen 0 1024x768x24" bash -c "
    NO_AT_BRIDGE=1 ./QuorvanForms & pid=\$!
    sleep 4; import -window root '$shot'; echo 'Screenshot saved: $shot'
    kill \$pid 2>/dev/null; wait \$pid 2>/dev/null; true" || true
fi
