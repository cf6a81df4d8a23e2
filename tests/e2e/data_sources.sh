# Data sources bound from the command line: a CSV file with Turkish text,
# dates, decimals, Booleans and NULLs prints each field as the report shows
# it; a parameter is data, printed as given; bad data and bad usage each get
# their message and exit status, and nothing is written.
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

# 3. Data options belong to templates; a prepared report has its data.
run_zreport 0 prepare "$FIXTURES/patients.xml" --data "Patients=$FIXTURES/patients.csv" --param Kurum=a -o p.xml
run_zreport 2 render "$WORK/p.xml" --param Kurum=b -o again.pdf
grep -qF "apply to templates, not to prepared reports" <<<"$ERR" || fail "prepared report with --param: $ERR"
echo "data sources: all checks passed"
