#!/bin/bash
# run-in-private-bus.sh keyring|nodefault|none TEST-BINARY [ARGS...]
# Runs the test binary on a session bus of its own whose service folder is
# empty, with HOME and the XDG folders in a temporary folder, so no keyring of
# the person running the tests is ever touched. With "keyring", an unlocked
# GNOME Keyring (secrets only) serves the bus first; with "nodefault", GNOME
# Keyring runs without any keyring of its own (no login keyring, so no
# default collection), and no prompter can show to make one.
set -euo pipefail
mode=$1
shift

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/home" "$root/data" "$root/runtime" "$root/services" "$root/tmp"
chmod 700 "$root/runtime"
cat >"$root/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$root/runtime</listen>
  <servicedir>$root/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF

export HOME=$root/home XDG_DATA_HOME=$root/data XDG_RUNTIME_DIR=$root/runtime
export XDG_CONFIG_HOME=$root/home/.config XDG_CACHE_HOME=$root/home/.cache TMPDIR=$root/tmp
export TP_KEYRING_TEST_MODE=$mode TP_KEYRING_TEST_HOME=$root
unset DISPLAY WAYLAND_DISPLAY GNOME_KEYRING_CONTROL

# dbus-run-session ends the bus when the tests end; the keyring daemon leaves
# with its bus.
dbus-run-session --config-file="$root/bus.conf" -- bash -c '
  set -e
  if [ "$TP_KEYRING_TEST_MODE" != none ]; then
    if [ "$TP_KEYRING_TEST_MODE" = keyring ]; then
      # The password comes on standard input; the daemon forks and keeps serving.
      printf "test-password" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
    else
      gnome-keyring-daemon --start --components=secrets </dev/null >/dev/null
    fi
    # Wait (at most a minute) until it serves the Secret Service name, so the
    # first request never races its start on a loaded machine.
    for _ in $(seq 600); do
      dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
        string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true" && break
      sleep 0.1
    done
  fi
  exec "$@"
' run-tests "$@"
