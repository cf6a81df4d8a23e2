# Data sources bound from the command line: a CSV file with Turkish text,
# dates, decimals, Booleans and NULLs prints each field as the report shows
# it; a parameter is data, printed as given; bad data and bad usage each get
# their message and exit status, and nothing is written; one grouped
# master/detail template prints the same from CSV files, SQLite and the
# private PostgreSQL server; Turkish file names and user names; passwords
# never shown; every message valid UTF-8; a time limit that stops a query on
# its server; a connection that drops in the middle of the rows.
source "$(dirname "$0")/lib/common.sh"
: "${ZREPORT:?run through ctest, which sets ZREPORT}"
command -v pdftotext >/dev/null || skip "pdftotext not installed"
FIXTURES="$(cd "$(dirname "$0")/data_sources" && pwd)"

pdf_lines() {
  pdftotext -raw "$WORK/$1" - | sed 's/^[[:space:]]*//; s/[[:space:]]*$//' | grep -v '^$' || true
}

# 1. The rows as the report prints them: dates in the Turkish form, a decimal
# comma, NULLs converted (ConvertNulls) to 0 and False, a quoted name with
# quotes inside; the parameter's SQL-looking text printed as it stands.
run_zreport 0 render "$FIXTURES/patients.xml" --data "Patients=$FIXTURES/patients.csv" \
  --param "Kurum=x'; DROP TABLE t; --" -o patients.pdf
got=$(pdf_lines patients.pdf | paste -sd'|')
expected="Kurum: x'; DROP TABLE t; --|Ayşe Yılmaz|15.03.1980|12,5|True|Çağrı Öz|15.04.1975|0|False|İsmail \"İso\" Şen|0|7|False"
[ "$got" = "$expected" ] || fail "patients: printed \"$got\", expected \"$expected\""

# 2. Failures: STATUS, the message expected on stderr, the arguments.
while IFS='	' read -r status message args; do
  rm -f "$WORK/out.pdf"
  eval "set -- $args"
  run_zreport "$status" render "$@" -o out.pdf
  grep -qF -- "$message" <<<"$ERR" || fail "render $args: expected \"$message\", got: $ERR"
  [ ! -e "$WORK/out.pdf" ] || fail "render $args: a file was written"
done <<CASES
1	badquote.csv, line 3: text after the closing quote of a field	"$FIXTURES/patients.xml" --data "Patients=$FIXTURES/badquote.csv" --param Kurum=a
1	badvalue.csv, line 2: "abc" in field amount is not a Float	"$FIXTURES/patients.xml" --data "Patients=$FIXTURES/badvalue.csv" --param Kurum=a
1	MemoR: Dataset "Patients" has no field "nosuch"	"$FIXTURES/nosuchfield.xml" --data "Patients=$FIXTURES/patients.csv" --param Kurum=a
1	Cannot open the CSV file $WORK/none.csv: No such file or directory	"$FIXTURES/patients.xml" --data "Patients=$WORK/none.csv" --param Kurum=a
1	The CSV data set Patients has no FileName	"$FIXTURES/patients.xml" --param Kurum=a
2	--query Patients: Patients is a TfrxCSVDataSet, which takes no query	"$FIXTURES/patients.xml" --data "Patients=$FIXTURES/patients.csv" --query "Patients=SELECT 1"
2	--query Other: the template has no source Other	"$FIXTURES/patients.xml" --query "Other=SELECT 1"
2	--data needs ALIAS=SOURCE, got "Patients"	"$FIXTURES/patients.xml" --data Patients
2	--param needs NAME=VALUE	"$FIXTURES/patients.xml" --param =x
CASES

# 4. One grouped master/detail template, three sources holding the same rows:
# the CSV files, an SQLite database and the private PostgreSQL server. Each
# source takes the template's place of its kind; the master and its fields
# go with it, so every order follows its customer. A customer without orders
# is left out; NULLs print as the report converts them.
shop_expected="Şehir Ankara|Çağrı Öztürk|12|01.03.2026|100|çok|True|Sipariş 1 toplam 100|Şehir toplamı 100"
shop_expected+="|Şehir İzmir|Ayşe Işık|10|05.01.2026|12,5|ilk|True|11|10.02.2026|7,25||False|Sipariş 2 toplam 19,75"
shop_expected+="|Ümit Şen|13|15.03.2026|3,75||False|Sipariş 1 toplam 3,75|Şehir toplamı 23,5|Genel 4 123,5"
sqlite3 "$WORK/shop.db" <"$FIXTURES/shop.sql"
sources=("csv	Customers=$FIXTURES/customers.csv	Orders=$FIXTURES/orders.csv"
         "sqlite	Customers=sqlite:$WORK/shop.db	Orders=sqlite:$WORK/shop.db")
if [ -n "${PG_TEST_DIR:-}" ] && [ -S "$PG_TEST_DIR/sock/.s.PGSQL.55432" ]; then
  pg="host=$PG_TEST_DIR/sock port=55432 user=zentavo"
  psql "$pg dbname=zentavo_test" -qX -c "DROP DATABASE IF EXISTS shop" -c "CREATE DATABASE shop" 2>/dev/null
  psql "$pg dbname=shop" -qX -v ON_ERROR_STOP=1 -f "$FIXTURES/shop.sql"
  uri="postgresql:///shop?host=$PG_TEST_DIR/sock&port=55432&user=zentavo"
  sources+=("postgresql	Customers=$uri	Orders=$uri")
elif [ -n "${PG_TEST_DIR:-}" ]; then
  fail "the private PostgreSQL server is not running in $PG_TEST_DIR"
fi
# Each database's client library loads with the first source of that kind,
# from its own module: CSV files need neither, SQLite never brings libpq.
declare -A shop_loads=([csv]="" [sqlite]="libsqlite3.so.0|zentavo-sqlite.so" [postgresql]="libpq.so.5|zentavo-pq.so")
for s in "${sources[@]}"; do
  IFS='	' read -r kind customers orders <<<"$s"
  run_zreport 0 render "$FIXTURES/shop.xml" --data "$customers" --data "$orders" -o "shop-$kind.pdf"
  got=$(pdf_lines "shop-$kind.pdf" | paste -sd'|')
  [ "$got" = "$shop_expected" ] || fail "shop from $kind: printed \"$got\", expected \"$shop_expected\""
  loaded=$(loaded_files 'zentavo-(sqlite|pq)\.so|lib(sqlite3|pq)\.so[.0-9]*' \
    "$ZREPORT" render "$FIXTURES/shop.xml" --data "$customers" --data "$orders" -o "$WORK/loads-$kind.pdf" | paste -sd'|')
  expect_eq "$loaded" "${shop_loads[$kind]}" "database libraries loaded for the shop from $kind"
done

# 5. PostgreSQL: a parameter is bound, never spliced, so a hostile value
# selects nothing and drops nothing; the server's own message for a bad
# query; a refused login names no password.
if [ -n "${uri:-}" ]; then
  hostile="x'; DROP TABLE \"Orders\"; --"
  run_zreport 0 render "$FIXTURES/shop.xml" --data "Customers=$uri" --data "Orders=$uri" \
    --query 'Customers=SELECT * FROM "Customers" WHERE name = :who' --param "who=$hostile" -o hostile.pdf
  got=$(pdf_lines hostile.pdf | paste -sd'|')
  [ "$got" = "Genel 0 0" ] || fail "hostile parameter: printed \"$got\""
  [ "$(psql "$pg dbname=shop" -qXtAc 'SELECT count(*) FROM "Orders"')" = 4 ] || fail "hostile parameter: the table changed"
  run_zreport 0 render "$FIXTURES/shop.xml" --data "Customers=$uri" --data "Orders=$uri" \
    --query 'Customers=SELECT * FROM "Customers" WHERE name = :who' --param "who=Ümit Şen" -o one.pdf
  got=$(pdf_lines one.pdf | paste -sd'|')
  [ "$got" = "Şehir İzmir|Ümit Şen|13|15.03.2026|3,75||False|Sipariş 1 toplam 3,75|Şehir toplamı 3,75|Genel 1 3,75" ] ||
    fail "a Turkish parameter: printed \"$got\""
  run_zreport 1 render "$FIXTURES/shop.xml" --data "Customers=$uri" --data "Orders=$uri" \
    --query 'Customers=SELECT * FROM nosuch' -o bad.pdf
  grep -qF 'Dataset "Customers": relation "nosuch" does not exist' <<<"$ERR" || fail "bad query: $ERR"
  [ ! -e "$WORK/bad.pdf" ] || fail "bad query: a file was written"
  secret="Gizli-Parola-42"
  run_zreport 1 render "$FIXTURES/shop.xml" \
    --data "Customers=postgresql://zentavo_pw:$secret@/shop?host=$PG_TEST_DIR/sock&port=55432" \
    --data "Orders=$FIXTURES/orders.csv" -o denied.pdf
  grep -qF 'Dataset "Customers": cannot connect to the PostgreSQL server' <<<"$ERR" || fail "bad password: $ERR"
  ! grep -qF "$secret" <<<"$ERR$OUT" || fail "bad password: the password was printed: $ERR"

  # A group footer shows the group's last row: the source steps back one
  # row, here across the boundary of two batches of 1,000 rows (g 999 was
  # the last of the first batch when g 1000 changed the group).
  rows_uri="postgresql:///zentavo_test?host=$PG_TEST_DIR/sock&port=55432&user=zentavo"
  run_zreport 0 render "$FIXTURES/groups.xml" --data "Rows=$rows_uri" -o groups.pdf
  got=$(pdf_lines groups.pdf | paste -sd'|')
  want=""
  for part in 0 1 2 3 4; do want+="${want:+|}Part $part from $((part * 500))|Part $part to $((part * 500 + 499))"; done
  [ "$got" = "$want" ] || fail "group footers over PostgreSQL: printed \"$got\", expected \"$want\""

  # The server ends the session in the middle of the rows: no report, the
  # source named, the connection string not shown.
  run_zreport 1 render "$FIXTURES/groups.xml" --data "Rows=$rows_uri" -o dropped.pdf --query \
    "Rows=SELECT g, g / 500 AS part, CASE WHEN g = 1500 THEN pg_terminate_backend(pg_backend_pid()) END AS x FROM generate_series(1, 3000) AS g"
  grep -qF 'Dataset "Rows": reading rows: terminating connection' <<<"$ERR" || fail "dropped connection: $ERR"
  [ ! -e "$WORK/dropped.pdf" ] || fail "dropped connection: a file was written"
  ! grep -qF -e "$PG_TEST_DIR" -e zentavo_test <<<"$ERR" || fail "dropped connection: the connection string was shown: $ERR"

  # A time limit stops a query that the server is still working on: the
  # server cancels it, so the run ends long before the query would.
  start=$(date +%s)
  run_zreport 1 render "$FIXTURES/groups.xml" --data "Rows=$rows_uri" --timeout 1 -o slow.pdf \
    --query "Rows=SELECT 1 AS g, 0 AS part, pg_sleep(60) AS s"
  took=$(($(date +%s) - start))
  grep -qF "the report did not finish within 1 second; nothing was written" <<<"$ERR" || fail "slow query: $ERR"
  [ ! -e "$WORK/slow.pdf" ] || fail "slow query: a file was written"
  [ "$took" -lt 20 ] || fail "slow query: the run went on for $took s after its limit of 1 s"

  # A server message naming a Turkish relation reaches the terminal as UTF-8.
  run_zreport 1 render "$FIXTURES/shop.xml" --data "Customers=$uri" --data "Orders=$uri" \
    --query 'Customers=SELECT * FROM "yök"' -o yok.pdf
  grep -qF 'Dataset "Customers": relation "yök" does not exist' <<<"$ERR" || fail "Turkish relation: $ERR"
  iconv -f UTF-8 -t UTF-8 <<<"$ERR" >/dev/null || fail "Turkish relation: stderr is not UTF-8: $ERR"
fi

# 7. Turkish names: files named şü.csv and şü.db, and a source whose user
# name is Müşteri. The template holds the name in Windows-1254, as templates
# hold every name but a memo's text; the command line gives UTF-8.
printf 'Ad,Ya\xc5\x9f\n\xc3\x87a\xc4\x9fr\xc4\xb1,40\n' >"$WORK/şü.csv"
sqlite3 "$WORK/şü.db" "CREATE TABLE t(Ad TEXT, Yaş INTEGER); INSERT INTO t VALUES ('Ümit', 8);"
printf '%s\n' '<?xml version="1.0" encoding="utf-8"?>' '<TfrxReport ScriptLanguage="VadoziDaruro">' \
  "$(printf '  <TfrxCSVDataSet Name="MusteriData" UserName="M\xfc\xfeteri" FieldTypes.Text="Ya\xfe=Integer"/>')" \
  '  <TfrxReportPage Name="Page1" PaperWidth="100" PaperHeight="50">' \
  "$(printf '    <TfrxMasterData Name="MasterData1" Top="0" Height="20" DataSetName="M\xfc\xfeteri">')" \
  '      <TfrxMemoView Name="MemoR" Width="300" Height="18" Text="[Müşteri.&#34;Ad&#34;] [Müşteri.&#34;Yaş&#34;]"/>' \
  '    </TfrxMasterData>' '  </TfrxReportPage>' '</TfrxReport>' >"$WORK/turkish.xml"
while IFS='^' read -r source query expected why; do
  args=(--data "Müşteri=$source")
  [ -n "$query" ] && args+=(--query "Müşteri=$query")
  run_zreport 0 render "$WORK/turkish.xml" "${args[@]}" -o turkish.pdf
  expect_eq "$(pdf_lines turkish.pdf | paste -sd'|')" "$expected" "$why"
done <<ROWS
$WORK/şü.csv^^Çağrı 40^a CSV file with a Turkish name, bound by a Turkish alias
csv:$WORK/şü.csv^^Çağrı 40^the same, written with csv:
sqlite:$WORK/şü.db^SELECT Ad, Yaş FROM t^Ümit 8^an SQLite file with a Turkish name takes the CSV source's place
ROWS

# 8. Options that may hold a password are never shown with it: a source
# given without its alias is recognised as such (a URI's own "=" is not the
# alias's), and libpq's key=value form is not taken for a file name.
secret="Gizli-42"
while IFS='	' read -r status message option; do
  run_zreport "$status" render "$FIXTURES/shop.xml" --data "$option" -o never.pdf
  grep -qF -- "$message" <<<"$ERR" || fail "--data $option: expected \"$message\", got: $ERR"
  ! grep -qF -- "$secret" <<<"$ERR$OUT" || fail "--data $option: the password was shown: $ERR"
  [ ! -e "$WORK/never.pdf" ] || fail "--data $option: a file was written"
done <<CASES
2	a PostgreSQL connection URI was given without ALIAS= before it ("postgresql://u:***@localhost/db")	postgresql://u:$secret@localhost/db
2	a PostgreSQL connection URI was given without ALIAS= before it	postgresql:///db?host=/nowhere&password=$secret
2	--data Customers: a PostgreSQL source is given as a postgresql:// URI, not as key=value words	Customers=host=/nowhere password=$secret dbname=shop
2	an SQLite database was given without ALIAS= before it	sqlite:$WORK/shop.db
2	--data: the alias holds characters that the report's Windows-1254 text cannot hold	Ωmega=$WORK/x.csv
CASES

# 9. Messages reach the terminal as UTF-8 in one piece: the quoted value and
# the file name of a CSV message are converted together.
printf 'name,born,amount,paid\nAyşe,1980-03-15,ğüşı,Evet\n' >"$WORK/bozuk değer.csv"
run_zreport 1 render "$FIXTURES/patients.xml" --data "Patients=$WORK/bozuk değer.csv" --param Kurum=a -o bad.pdf
grep -qF "bozuk değer.csv, line 2: \"ğüşı\" in field amount is not a Float" <<<"$ERR" || fail "Turkish bad value: $ERR"
iconv -f UTF-8 -t UTF-8 <<<"$ERR" >/dev/null || fail "Turkish bad value: stderr is not UTF-8: $ERR"

# 6. A script reaches the template's own sources by name and by alias.
printf '%s\n' "begin" "  WriteLn(CustomersData.UserName);" "  WriteLn(OrdersData.MasterFields);" \
  "  WriteLn(Report.GetDataset('Orders').Name)" "end." >"$WORK/sources.pas"
run_zreport 0 run --report "$FIXTURES/shop.xml" "$WORK/sources.pas"
[ "$(paste -sd'|' <<<"$OUT")" = "Customers|customer=id|OrdersData" ] || fail "sources from a script: $OUT"

# 3. Data options belong to templates; a prepared report has its data.
run_zreport 0 prepare "$FIXTURES/patients.xml" --data "Patients=$FIXTURES/patients.csv" --param Kurum=a -o p.xml
run_zreport 2 render "$WORK/p.xml" --param Kurum=b -o again.pdf
grep -qF "apply to templates, not to prepared reports" <<<"$ERR" || fail "prepared report with --param: $ERR"
echo "data sources: all checks passed"
