#!/usr/bin/env bash
# Starts a private PostgreSQL server for the tests (the newest installed
# under /usr/lib/postgresql, as Debian lays them out): a fresh cluster in a
# temporary directory, reached only through its Unix socket (no TCP
# listener), fsync off. DIR becomes a link to that directory, so the socket
# is DIR/sock whatever temporary directory was made. The machine's own
# cluster, its port and its socket are never touched.
# Roles: zentavo (trust, owns the database zentavo_test) and zentavo_pw
# (password "zentavo-secret", for the tests of failed logins).
# Usage: start.sh DIR   (then: psql "host=DIR/sock port=55432 user=zentavo dbname=zentavo_test")
set -euo pipefail
dir=$(realpath -ms "${1:?usage: start.sh DIR}")
here=$(cd "$(dirname "$0")" && pwd)
port=55432
# The server's programs live beside each other per major version; pg_config
# names the client library's, which need not be a server's at all.
bin=""
for candidate in $(printf '%s\n' /usr/lib/postgresql/*/bin | sort -V); do
  if [ -x "$candidate/initdb" ] && [ -x "$candidate/postgres" ]; then bin=$candidate; fi
done

if [ -z "$bin" ] || ! command -v psql >/dev/null || ! command -v pg_isready >/dev/null; then
  echo "a PostgreSQL server (initdb, postgres, psql, pg_isready) is not installed; tools/install-deps.sh installs it" >&2
  exit 1
fi
"$here/stop.sh" "$dir" >/dev/null 2>&1 || true
# DIR is only ever the link an earlier start made: anything else there is
# not ours to remove.
if [ -e "$dir" ] || [ -L "$dir" ]; then
  if [ ! -L "$dir" ]; then
    echo "$dir is in the way: not a link that start.sh made, so it is left alone" >&2
    exit 1
  fi
  rm -f "$dir"
fi
mkdir -p "$(dirname "$dir")"
work=$(mktemp -d "${TMPDIR:-/tmp}/zentavo-pg.XXXXXX")
ln -s "$work" "$dir"
mkdir -p "$work/data" "$work/sock"

# The server refuses to run as root: then it runs as the package's user (or nobody).
as=()
if [ "$(id -u)" = 0 ]; then
  user=postgres
  id "$user" >/dev/null 2>&1 || user=nobody
  chown -R "$user:" "$work"
  as=(setpriv --reuid="$user" --regid="$(id -g "$user")" --init-groups --)
fi
chmod 755 "$work"

socket="$work/sock/.s.PGSQL.$port"
if [ ${#socket} -gt 100 ] || [ $((${#dir} + 20)) -gt 100 ]; then
  echo "the socket path $dir/sock is too long for a Unix socket" >&2
  exit 1
fi

if ! "${as[@]}" "$bin/initdb" -D "$work/data" -U zentavo --auth=trust --encoding=UTF8 --locale=C --no-sync \
    >"$work/initdb.log" 2>&1; then
  echo "initdb failed:" >&2
  cat "$work/initdb.log" >&2
  exit 1
fi
# The password role must give its password; everyone else is trusted.
{ echo "local all zentavo_pw scram-sha-256"; cat "$work/data/pg_hba.conf"; } >"$work/pg_hba.conf"
mv "$work/pg_hba.conf" "$work/data/pg_hba.conf"
if [ ${#as[@]} -gt 0 ]; then chown "$user:" "$work/data/pg_hba.conf"; fi

"${as[@]}" "$bin/postgres" -D "$work/data" -k "$work/sock" -p "$port" -c listen_addresses='' \
  -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c unix_socket_permissions=0777 \
  >"$work/postgres.log" 2>&1 &
echo $! >"$work/postgres.pid.bg"

for _ in $(seq 1 100); do
  pg_isready -q -h "$work/sock" -p "$port" && break
  sleep 0.1
done
if ! pg_isready -q -h "$work/sock" -p "$port"; then
  echo "the private PostgreSQL server did not start:" >&2
  cat "$work/postgres.log" >&2
  exit 1
fi

psql -X -q -v ON_ERROR_STOP=1 -h "$work/sock" -p "$port" -U zentavo -d postgres <<'SQL'
CREATE DATABASE zentavo_test;
CREATE ROLE zentavo_pw LOGIN PASSWORD 'zentavo-secret';
SQL
echo "private PostgreSQL on $dir/sock, port $port"
