#!/usr/bin/env bash
# Runs one test program on an X server of its own, so that test programs running side by side never
# share a screen, the pointer or the keyboard focus; stops the server (and the window manager) after.
# Usage: own-display.sh [--screen WxHxD] [--wm] -- program [arguments...]
#   --screen  size and depth of the screen (default 1280x1024x24)
#   --wm      under openbox: GTK sizes and places the first window differently with a window manager
# Exits with the program's exit code; 125 when the X server or the window manager did not start.
set -uo pipefail
screen=1280x1024x24
wm=0
while [ $# -gt 0 ]; do
  case "$1" in
    --screen) screen="$2"; shift 2 ;;
    --wm) wm=1; shift ;;
    --) shift; break ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: $0 [--screen WxHxD] [--wm] -- program [arguments...]" >&2; exit 2; }

work="$(mktemp -d)"
xvfb=""; wmpid=""; prog=""
stop() {
  for p in $prog $wmpid $xvfb; do kill "$p" 2>/dev/null; done
  for p in $prog $wmpid $xvfb; do wait "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap stop EXIT
trap 'exit 143' TERM INT HUP

# The server picks a free display itself and writes its number once it takes connections. -noreset: a
# server that resets when its last client leaves refuses the clients that connect meanwhile.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
number=""
read -r -t 60 number <"$work/display"
if [ -z "$number" ]; then
  echo "own-display: Xvfb did not start:" >&2; cat "$work/xvfb.log" >&2
  exit 125
fi
export DISPLAY=":$number" NO_AT_BRIDGE=1
unset XAUTHORITY

if [ "$wm" = 1 ]; then
  # openbox runs its start-up command once it manages the screen.
  mkfifo "$work/wm"
  HOME="$work" openbox --startup "sh -c 'echo up > $work/wm'" >"$work/wm.log" 2>&1 &
  wmpid=$!
  up=""
  read -r -t 60 up <"$work/wm"
  if [ "$up" != up ] || ! xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; then
    echo "own-display: openbox did not start:" >&2; cat "$work/wm.log" >&2
    exit 125
  fi
fi

"$@" &
prog=$!
wait "$prog"
rc=$?
prog=""
exit "$rc"
