#!/usr/bin/env bash
# Starts a private cupsd for the tests: its own configuration, spool, socket
# and printcap under DIR, no network listener (a loopback port only when
# asked), jobs kept after printing so tests can read back exactly what was
# submitted. The label printers' drivers
# write into device files under DIR/devices; a driverless label printer is
# played by ippeveprinter on a loopback port, keeping what it receives in
# DIR/ipp/spool. The machine's own CUPS is not touched (its printcap,
# /run/cups/printcap, included).
# With "tcp" it listens on a free loopback port as well, as a clinic's shared
# print server does on the network: the port is written to DIR/port.
# Usage: start.sh DIR [tcp]   (then: export CUPS_SERVER=DIR/cups.sock, or
#                              CUPS_SERVER=127.0.0.1:$(cat DIR/port))
set -euo pipefail
dir=$(realpath -m "${1:?usage: start.sh DIR [tcp]}")
tcp=${2:-}
[ -z "$tcp" ] || [ "$tcp" = tcp ] || { echo "usage: start.sh DIR [tcp]" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)

if ! command -v cupsd >/dev/null || ! command -v lpadmin >/dev/null; then
  echo "cupsd or lpadmin is not installed; ./setup.sh installs them" >&2
  exit 1
fi
"$here/stop.sh" "$dir" >/dev/null 2>&1 || true
rm -rf "$dir"
mkdir -p "$dir"/{etc/ppd,spool/tmp,cache,state/certs,log,devices,ipp/spool}
# cupsd drops to the lp user for its helpers; they need to reach the folders.
chmod 755 "$dir" "$dir"/{etc,cache,state,log,devices}
chmod 1770 "$dir/spool/tmp"
chmod 710 "$dir/spool"
if [ "$(id -u)" = 0 ]; then
  chgrp lp "$dir/spool" "$dir/spool/tmp" 2>/dev/null || true
  user=lp; group=lp
else
  user=$(id -un); group=$(id -gn)
fi
sock="$dir/cups.sock"

# free_port: a loopback port nothing answers on (something that answers is
# not ours to probe).
free_port() {
  local port
  for _ in $(seq 1 20); do
    port=$(( 20000 + RANDOM % 40000 ))
    if ! (: <>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then echo "$port"; return 0; fi
  done
  return 1
}
listen=""
if [ -n "$tcp" ]; then
  port=$(free_port) || { echo "no free loopback port" >&2; exit 1; }
  listen="Listen 127.0.0.1:$port"
fi

cat > "$dir/etc/cupsd.conf" <<CONF
Listen $sock
$listen
Browsing Off
BrowseLocalProtocols none
DefaultAuthType None
WebInterface No
LogLevel warn
MaxLogSize 0
PreserveJobFiles Yes
PreserveJobHistory Yes
# State files (the printcap among them) are written at once, not 30 s later.
DirtyCleanInterval 0
MaxJobs 0
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
cat > "$dir/etc/cups-files.conf" <<CONF
ServerRoot $dir/etc
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
DataDir /usr/share/cups
ServerBin /usr/lib/cups
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
Printcap $dir/printcap
FileDevice Yes
User $user
Group $group
SystemGroup root
Sandboxing relaxed
CONF

cupsd -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" -f > "$dir/log/cupsd.out" 2>&1 &
echo $! > "$dir/cupsd.pid.bg"
for _ in $(seq 1 100); do
  [ -S "$sock" ] && lpstat -h "$sock" -r >/dev/null 2>&1 && break
  sleep 0.1
done
if ! lpstat -h "$sock" -r >/dev/null 2>&1; then
  echo "private cupsd did not start:" >&2
  cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null || true
  exit 1
fi
if [ -n "$tcp" ]; then
  # The port must be this scheduler's: one that something took between the
  # probe and the start is refused, never shared.
  if grep -qs "Unable to open listen socket" "$dir/log/error_log" || ! lpstat -h "127.0.0.1:$port" -r >/dev/null 2>&1; then
    echo "private cupsd could not listen on 127.0.0.1:$port:" >&2
    cat "$dir/log/error_log" >&2 2>/dev/null || true
    exit 1
  fi
  echo "$port" > "$dir/port"
fi

# The driverless label printer. ippeveprinter registers with DNS-SD through
# Avahi, which needs a D-Bus: a private bus of its own (no Avahi answers
# there, so nothing is announced), never the machine's. It listens on the
# loopback addresses only (-n localhost).
ipp_uri=""
if command -v ippeveprinter >/dev/null && command -v dbus-daemon >/dev/null; then
  dbus-daemon --session --address="unix:path=$dir/ipp/bus" --nofork --nopidfile >"$dir/log/dbus.out" 2>&1 &
  echo $! > "$dir/dbus.pid.bg"
  for _ in $(seq 1 50); do [ -S "$dir/ipp/bus" ] && break; sleep 0.1; done
  for _ in 1 2 3 4 5; do
    ipp_port=$(free_port) || continue
    DBUS_SYSTEM_BUS_ADDRESS="unix:path=$dir/ipp/bus" ippeveprinter -r off -n localhost -p "$ipp_port" -k \
      -d "$dir/ipp/spool" -a "$here/driverless-label.conf" "Driverless label printer" >"$dir/log/ippeveprinter.out" 2>&1 &
    echo $! > "$dir/ippeveprinter.pid.bg"
    for _ in $(seq 1 50); do
      if (: <>"/dev/tcp/127.0.0.1/$ipp_port") 2>/dev/null; then
        kill -0 "$(cat "$dir/ippeveprinter.pid.bg")" 2>/dev/null && ipp_uri="ipp://localhost:$ipp_port/ipp/print"
        break
      fi
      kill -0 "$(cat "$dir/ippeveprinter.pid.bg")" 2>/dev/null || break  # the port was taken: another one
      sleep 0.1
    done
    [ -n "$ipp_uri" ] && break
  done
  if [ -z "$ipp_uri" ]; then
    echo "ippeveprinter did not start:" >&2
    cat "$dir/log/ippeveprinter.out" >&2
    exit 1
  fi
fi

"$here/queues.sh" "$sock" "$dir" "$ipp_uri"
echo "private cupsd on $sock${tcp:+ and 127.0.0.1:$port}"
