#!/usr/bin/env bash
# Installs what is missing, builds the program and its companion programs (no tests), starts the
# reference forms server on loopback when the built-in address is on this machine, and starts the
# program; the server is stopped when the program ends. Without a display the program runs under Xvfb
# and a screenshot is saved. QUORVAN_SERVER_URL (environment) sets the built-in address (see build.sh).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" --program "$root/build"
app="$root/build/app"
url="$(sed -n 's/^QUORVAN_SERVER_URL:STRING=//p' "$root/build/CMakeCache.txt")"

port=$(echo "$url" | sed -nE 's#^http://(localhost|127\.0\.0\.1)(:([0-9]+))?/.*#\3#p')
server_pid=""
if echo "$url" | grep -qE '^http://(localhost|127\.0\.0\.1)[:/]' && [ -f "$root/server/router.php" ]; then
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
