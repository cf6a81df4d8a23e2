#!/usr/bin/env bash
# Stops the private PostgreSQL server started by start.sh DIR and removes its
# temporary directory and the link DIR.
set -uo pipefail
dir=${1:?usage: stop.sh DIR}
[ -L "$dir" ] || exit 0
work=$(readlink "$dir")
pidfile="$work/postgres.pid.bg"
if [ -f "$pidfile" ]; then
  pid=$(cat "$pidfile")
  if kill -0 "$pid" 2>/dev/null; then
    # Fast shutdown: open sessions are ended, the server stops at once.
    kill -INT "$pid"
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
  fi
fi
case "$work" in
  */zentavo-pg.*) rm -rf "$work" ;;
esac
rm -f "$dir"
exit 0
