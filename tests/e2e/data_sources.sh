# Data sources bound from the command line: a CSV file with Turkish text,
# dates, decimals, Booleans and NULLs prints each field as the report shows
# it; a parameter is data, printed as given; bad data and bad usage each get
# their message and exit status, and nothing is written; one grouped
# master/detail template prints the same from CSV files, SQLite and the
# private PostgreSQL server.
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
for s in "${sources[@]}"; do
  IFS='	' read -r kind customers orders <<<"$s"
  run_zreport 0 render "$FIXTURES/shop.xml" --data "$customers" --data "$orders" -o "shop-$kind.pdf"
  got=$(pdf_lines "shop-$kind.pdf" | paste -sd'|')
  [ "$got" = "$shop_expected" ] || fail "shop from $kind: printed \"$got\", expected \"$shop_expected\""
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
fi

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
