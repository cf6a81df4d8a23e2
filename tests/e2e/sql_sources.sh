# SQLite sources through zreport: a template's query source bound with
# --data to a database file the sqlite3 tool made, given its query with
# --query and its parameter with --param; a hostile parameter selects nothing
# and drops nothing; a missing database file stops the report and is never
# created; the database's own message for a bad query, a value its column's
# type does not allow, and a time limit that stops a long query.
source "$(dirname "$0")/lib/common.sh"
: "${ZREPORT:?run through ctest, which sets ZREPORT}"
command -v pdftotext >/dev/null || skip "pdftotext not installed"
command -v sqlite3 >/dev/null || skip "sqlite3 not installed"
FIXTURES="$(cd "$(dirname "$0")/sql_sources" && pwd)"

pdf_lines() {
  pdftotext -raw "$WORK/$1" - | sed 's/^[[:space:]]*//; s/[[:space:]]*$//' | grep -v '^$' || true
}

sqlite3 "$WORK/lab.db" <<'SQL'
CREATE TABLE hasta(id INTEGER, ad TEXT, yas INTEGER);
INSERT INTO hasta VALUES (1, 'Ayşe Işık', 34), (2, 'Çağrı Öztürk', 51), (3, 'Ümit Şen', 8);
SQL

# 1. The template's own query; then a query with a parameter from --param.
# Fields: query, --param, the printed lines, why; "^" between them.
while IFS='^' read -r query param expected why; do
  args=(--data "Rows=sqlite:$WORK/lab.db")
  [ -n "$query" ] && args+=(--query "Rows=$query")
  [ -n "$param" ] && args+=(--param "$param")
  run_zreport 0 render "$FIXTURES/patients.xml" "${args[@]}" -o out.pdf
  got=$(pdf_lines out.pdf | paste -sd'|')
  expect_eq "$got" "$expected" "$why"
done <<'ROWS'
^^Hastalar|Ayşe Işık 34|Çağrı Öztürk 51|Ümit Şen 8^the template's query over the bound file
SELECT ad, yas FROM hasta WHERE yas >= :enaz ORDER BY id^enaz=18^Hastalar|Ayşe Işık 34|Çağrı Öztürk 51^a parameter from --param
SELECT ad, yas FROM hasta WHERE ad = :ad^ad=Ümit Şen^Hastalar|Ümit Şen 8^a Turkish text parameter
SELECT ad, yas FROM hasta WHERE ad = :ad^ad=x'; DROP TABLE hasta; --^Hastalar^a hostile value is data
SELECT ad, yas FROM hasta WHERE ad = :ad^ad=x' OR '1'='1^Hastalar^a value cannot widen the condition
ROWS
expect_eq "$(sqlite3 "$WORK/lab.db" 'SELECT count(*) FROM hasta')" 3 "the table is still there, with its rows"

# 2. A database file that does not exist: an error, nothing written, no file made.
run_zreport 1 render "$FIXTURES/patients.xml" --data "Rows=sqlite:$WORK/yok.db" -o missing.pdf
grep -qF 'Dataset "Rows": cannot open the SQLite database' <<<"$ERR" || fail "missing database: $ERR"
[ ! -e "$WORK/missing.pdf" ] || fail "missing database: a file was written"
[ ! -e "$WORK/yok.db" ] || fail "missing database: the file was created"

# 3. A parameter that no variable answers.
run_zreport 1 render "$FIXTURES/patients.xml" --data "Rows=sqlite:$WORK/lab.db" \
  --query "Rows=SELECT ad, yas FROM hasta WHERE id = :kimlik" -o noparam.pdf
grep -qF 'parameter :kimlik has no value: the report has no variable "kimlik"' <<<"$ERR" || fail "no variable: $ERR"
# 4. Errors from the command line: STATUS, the message, the query; nothing written.
sqlite3 "$WORK/lab.db" "CREATE TABLE olcum(ad TEXT, boy REAL); INSERT INTO olcum VALUES ('Ali', 1.8), ('Veli', 'uzun');"
while IFS='^' read -r status message query why; do
  rm -f "$WORK/bad.pdf"
  run_zreport "$status" render "$FIXTURES/patients.xml" --data "Rows=sqlite:$WORK/lab.db" --query "Rows=$query" -o bad.pdf
  grep -qF -- "$message" <<<"$ERR" || fail "$why: expected \"$message\", got: $ERR"
  [ ! -e "$WORK/bad.pdf" ] || fail "$why: a file was written"
done <<'CASES'
1^Dataset "Rows": near "SELEC": syntax error^SELEC ad, yas FROM hasta^SQLite's own message for a syntax error
1^Dataset "Rows": no such table: yok^SELECT ad, yas FROM yok^a table that is not there
1^Dataset "Rows", row 2: "uzun" in field yas is not a Float^SELECT ad, boy AS yas FROM olcum^text in a REAL column
CASES

# 5. A time limit stops a long query inside SQLite: the run ends long before
# the query would, with exit 1, and writes nothing.
start=$(date +%s)
run_zreport 1 render "$FIXTURES/patients.xml" --data "Rows=sqlite:$WORK/lab.db" --timeout 1 -o slow.pdf --query \
  "Rows=WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 3000000000) SELECT count(*) AS ad, 0 AS yas FROM c"
took=$(($(date +%s) - start))
grep -qF "the report did not finish within 1 second; nothing was written" <<<"$ERR" || fail "slow query: $ERR"
[ ! -e "$WORK/slow.pdf" ] || fail "slow query: a file was written"
[ "$took" -lt 20 ] || fail "slow query: the run went on for $took s after its limit of 1 s"
echo "sql sources: all checks passed"
