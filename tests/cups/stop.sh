#!/usr/bin/env bash
# Stops the private cupsd started by start.sh DIR, and its driverless printer.
set -uo pipefail
dir=${1:?usage: stop.sh DIR}
# stop NAME: ends the process whose id start.sh kept in DIR/NAME.pid.bg.
stop() {
  local pidfile="$dir/$1.pid.bg" pid
  [ -f "$pidfile" ] || return 0
  pid=$(cat "$pidfile")
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
  fi
  rm -f "$pidfile"
}
stop cupsd
stop ippeveprinter
stop dbus
exit 0
