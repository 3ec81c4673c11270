#!/usr/bin/env bash
# Runs a test command on an X display of its own, managed by a window manager,
# the way a desktop user runs the program: where the keyboard goes when a
# widget hides or a window is activated is the window system's doing there,
# and the offscreen platform of the other tests hands the focus around in a
# way of its own that hides such faults.
#
#   run-under-window-manager.sh COMMAND [ARGS...]
#
# Starts a private Xvfb (which picks a free display number itself, so runs in
# parallel never meet) and openbox on it, waits until openbox manages the
# screen, runs COMMAND there on the xcb platform with TP_UNDER_WINDOW_MANAGER
# set, and stops both servers afterwards, however the command ends. Exits 77
# (the test's SKIP_RETURN_CODE) when Xvfb, openbox or xdotool is missing,
# otherwise with the command's status.
set -u

for tool in Xvfb openbox xdotool; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/tp-window-manager-XXXXXX")
xvfb=
wm=
stop() {
  if [ -n "$wm" ]; then kill "$wm" 2>/dev/null; wait "$wm" 2>/dev/null; fi
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; fi
  rm -rf "$work"
}
trap stop EXIT
trap 'exit 143' TERM INT HUP

# Waits (0.1 s steps, 120 s at most: a loaded machine is slow, never this
# slow) until the test command $1 holds, while process $2 still runs.
wait_for() {
  local i
  for ((i = 0; i < 1200; i++)); do
    eval "$1" && return 0
    kill -0 "$2" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# Xvfb writes its display number to descriptor 3 once it takes connections.
Xvfb -displayfd 3 -screen 0 2400x1600x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
if ! wait_for 'grep -qx "[0-9][0-9]*" "$work/display"' "$xvfb"; then
  cat "$work/xvfb.log"
  echo "Xvfb did not start"
  exit 1
fi
export DISPLAY=":$(cat "$work/display")"

# Openbox runs its start-up command once it manages the screen. Its own home,
# so a developer's openbox settings play no part.
HOME="$work" XDG_CONFIG_HOME="$work/config" openbox --startup "touch '$work/managing'" >"$work/openbox.log" 2>&1 &
wm=$!
if ! wait_for '[ -e "$work/managing" ]' "$wm"; then
  cat "$work/openbox.log"
  echo "openbox did not start"
  exit 1
fi

unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb TP_UNDER_WINDOW_MANAGER=1
"$@"
