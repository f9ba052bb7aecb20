#!/usr/bin/env bash
# Starts the built program under Xvfb in a scratch copy of its application folder and saves a screenshot.
# Usage: scripts/screenshot.sh OUT.png [--configured] [--wait SECONDS] [--keys "xdotool args"...]
#   --configured   seed a forms_cfg.ini so the main window opens instead of the first-run question
#   --keys ARGS    xdotool commands run (in order) after the wait, each followed by a 1 s pause
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$(realpath -m "$1")"; shift
configured=0; wait_s=3; keys=()
while [ $# -gt 0 ]; do
  case "$1" in
    --configured) configured=1 ;;
    --wait) wait_s="$2"; shift ;;
    --keys) keys+=("$2"); shift ;;
  esac
  shift
done
[ -x "$root/build/app/QuorvanForms" ] || "$root/scripts/build.sh" --program "$root/build" >/dev/null
scratch="$(mktemp -d)"
cp -a "$root/build/app/." "$scratch/"
if [ $configured = 1 ]; then
  printf '<?xml version="1.0" encoding="utf8"?>\r\n<ApplConfig>\r\n<appSettings>\r\n<userName>demo</userName>\r\n<orgCode>ORG1</orgCode>\r\n<accountId>1001</accountId>\r\n</appSettings>\r\n</ApplConfig>\r\n' > "$scratch/forms_cfg.ini"
fi
script="$(mktemp)"
{
  echo "cd '$scratch'; NO_AT_BRIDGE=1 ./QuorvanForms & pid=\$!; sleep $wait_s"
  for k in "${keys[@]}"; do echo "xdotool $k; sleep 1"; done
  echo "import -window root '$out'; kill \$pid 2>/dev/null; wait \$pid 2>/dev/null; true"
} > "$script"
xvfb-run -a -s "-screen 0 1024x768x24" bash "$script"
rm -rf "$scratch" "$script"
echo "Screenshot: $out"
