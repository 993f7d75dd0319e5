#!/bin/sh
# Runs a command on a display of its own with a session bus and the accessibility bus, as a
# desktop with a screen reader would: Xvfb, dbus-run-session, Qt's bridge switched on. Exits 77
# (skipped) only when there is no Xvfb or no session bus to run it on.
set -u

if ! command -v Xvfb >/dev/null 2>&1 || ! command -v dbus-run-session >/dev/null 2>&1; then
  echo "Xvfb or dbus-run-session is not installed: skipped"
  exit 77
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/ramifex-a11y-XXXXXX") || exit 1
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT INT TERM

# The bus, the accessibility services and the display keep their files here, not in a home.
mkdir -p "$scratch/home" "$scratch/config" "$scratch/data" "$scratch/cache" "$scratch/runtime"
chmod 700 "$scratch/runtime"
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data"
export XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime"

# Xvfb picks a free display and writes its number.
Xvfb -displayfd 3 -screen 0 1400x900x24 -nolisten tcp 3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
tries=0
while [ ! -s "$scratch/display" ] && [ $tries -lt 100 ]; do
  sleep 0.1
  tries=$((tries + 1))
done
if [ ! -s "$scratch/display" ]; then
  echo "Xvfb did not start:"
  cat "$scratch/xvfb.log"
  exit 1
fi
export DISPLAY=":$(cat "$scratch/display")"
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
unset AT_SPI_BUS_ADDRESS DBUS_SESSION_BUS_ADDRESS

dbus-run-session -- "$@"
