#!/usr/bin/env bash
# One grouped report (two nested groups, group and report totals) over the
# same rows from a CSV file, an SQLite database and a private PostgreSQL
# server, prepared and drawn into a PDF by zreport, in interleaved runs of
# one round: whole-process wall time (median), its ratio to the CSV run, and
# peak memory. The CSV source holds its file in memory; the two databases
# stream their rows, so their peak should stay flat as the rows grow.
# usage: bench/data_sources.sh [BUILD_DIR] [RUNS] [SIZES...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
runs=${2:-3}
shift $(($# < 2 ? $# : 2))
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10000 100000 300000)
zreport="$build/tools/zreport/zreport"
[ -x "$zreport" ] || { echo "build first: ninja -C $build zreport" >&2; exit 1; }
command -v sqlite3 >/dev/null && command -v psql >/dev/null || { echo "needs sqlite3 and psql" >&2; exit 1; }
work=$(mktemp -d /tmp/zentavo-bench.XXXXXX)
pgdir="$work/pg"
trap '"$here/../tests/pg/stop.sh" "$pgdir" >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
"$here/../tests/pg/start.sh" "$pgdir" >/dev/null
pg="host=$pgdir/sock port=55432 user=zentavo"
uri="postgresql:///zentavo_test?host=$pgdir/sock&port=55432&user=zentavo"

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# Rows in groups of 1,000 cities and 100 wards, sorted as the groups need.
make_rows() {
  local n=$1
  psql "$pg dbname=zentavo_test options=--client-min-messages=warning" -qX -v ON_ERROR_STOP=1 <<SQL
DROP TABLE IF EXISTS "Rows";
CREATE TABLE "Rows" AS SELECT 'Şehir ' || (i / 1000) AS city, 'Semt ' || (i / 100) AS ward,
  'Hasta ' || i AS name, i % 97 AS amount FROM generate_series(0, $n - 1) AS i ORDER BY i;
\copy (SELECT * FROM "Rows") TO '$work/rows.csv' WITH (FORMAT csv, HEADER)
SQL
  rm -f "$work/rows.db"
  sqlite3 "$work/rows.db" <<SQL
CREATE TABLE "Rows"(city TEXT, ward TEXT, name TEXT, amount INTEGER);
.import --csv --skip 1 $work/rows.csv Rows
SQL
}

# run SOURCE DATA: one timed run; appends its wall time (ms) and peak (kB).
run() {
  local source=$1 data=$2 t0 t1
  t0=$(date +%s%N)
  /usr/bin/time -f '%M' -o "$work/$source.rss" "$zreport" render "$here/data_sources/grouped.xml" \
    --data "Rows=$data" -o "$work/$source.pdf" >/dev/null || { echo "$source failed" >&2; exit 1; }
  t1=$(date +%s%N)
  echo $(((t1 - t0) / 1000000)) >>"$work/$source.ms"
  cat "$work/$source.rss" >>"$work/$source.kb"
}

printf '%8s %-11s %9s %7s %9s\n' rows source ms ratio peak_MB
for rows in "${sizes[@]}"; do
  make_rows "$rows"
  rm -f "$work"/*.ms "$work"/*.kb
  for _ in $(seq 1 "$runs"); do
    run csv "$work/rows.csv"
    run sqlite "sqlite:$work/rows.db"
    run postgresql "$uri"
  done
  for s in sqlite postgresql; do
    cmp -s <(pdftotext -raw "$work/csv.pdf" -) <(pdftotext -raw "$work/$s.pdf" -) ||
      echo "note: $s printed another text than csv at $rows rows" >&2
  done
  base=$(median <"$work/csv.ms")
  for s in csv sqlite postgresql; do
    m=$(median <"$work/$s.ms")
    printf '%8d %-11s %9d %7.2f %9.1f\n' "$rows" "$s" "$m" "$(awk -v a="$m" -v b="$base" 'BEGIN{print a/b}')" \
      "$(sort -n "$work/$s.kb" | tail -1 | awk '{print $1/1024}')"
  done
done
