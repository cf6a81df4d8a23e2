# Label printers with real drivers get the dots we drew. On a spooler of its
# own (its label queue is re-pointed at CUPS's Zebra ZPL driver, so the
# automatic job's label goes there): what each driver writes into its device
# file (ZPL's ~DG graphic, EPL2's GW lines, the PWG raster a driverless printer
# receives) is decoded back into a bitmap by a decoder of the tests' own and
# compared dot for dot with the same label written by `--output --format pwg`;
# zbarimg reads its barcode. The same label sent as PDF is decoded too, and the
# dots in which the two differ are printed. A 51-label request gives 51 jobs and
# 51 labels, in order. The format chosen per queue, its overrides and what
# --explain and --list-printers say of it.
source "$(dirname "$0")/lib/common.sh"
command -v cupsd >/dev/null || skip "cupsd is not installed"
[ -x /usr/lib/cups/filter/rastertolabel ] || skip "CUPS's label drivers (package cups) are not installed"
command -v ippeveprinter >/dev/null || skip "ippeveprinter (cups-ipp-utils) is not installed"
command -v zbarimg >/dev/null || skip "zbarimg is not installed"
py=""
for candidate in /usr/bin/python3 python3; do
  "$candidate" -c 'import PIL' 2>/dev/null && { py=$candidate; break; }
done
[ -n "$py" ] || skip "Python 3 with PIL (python3-pil) is not installed"
: "${CUPSJOBS:?}"

cups="$WORK/cups"
trap '"$SOURCE_DIR/tests/cups/stop.sh" "$cups" >/dev/null; rm -rf "$WORK"' EXIT
# The spooler's helpers run as lp and must reach the spool inside $WORK.
chmod 755 "$WORK"
"$SOURCE_DIR/tests/cups/start.sh" "$cups" >/dev/null
export CUPS_SERVER="$cups/cups.sock" CUPS_TEST_DIR="$cups"
devices="$cups/devices"
lpadmin -h "$CUPS_SERVER" -p Pelmora_Korvane -v "file://$devices/label" -m drv:///sample.drv/zebra.ppd -E 2>/dev/null

decode() { "$py" "$SOURCE_DIR/tests/e2e/lib/labelraster.py" "$@"; }
# barcode FORMAT FILE: what zbarimg reads from the first label of FILE.
barcode() {
  decode png "$1" "$2" "$WORK/scan" >/dev/null || fail "cannot decode $2 as $1"
  zbarimg -q --raw "$WORK/scan-1.png" 2>/dev/null || true
}
# job_state ID: completed, aborted ... as the spooler keeps it.
job_state() { "$CUPSJOBS" "$1" | sed -n 's/^job-state=//p'; }
# finish ID: waits until the spooler is done with job ID (its driver has
# written the device file), which must have completed.
finish() {
  local state=""
  for _ in $(seq 1 300); do
    state=$(job_state "$1")
    case "$state" in completed) return 0 ;; aborted|canceled|stopped) break ;; esac
    sleep 0.05
  done
  fail "job $1 ended $state: $(tail -n 5 "$cups/log/error_log")"
}
last_id() { "$CUPSJOBS" | tail -n 1 | cut -f1; }
# reference REQUEST ARGS...: our own label, as --output writes it in PWG raster at 203 dpi.
reference() {
  rm -rf "$WORK/ref"
  run_zentavo 0 --output "$WORK/ref" --format pwg --dpi 203 "$@"
  ls "$WORK"/ref/*.pwg
}

# --- which format each queue gets, and why ---------------------------------
run_zentavo 0 --list-printers
# queue            format        why
while IFS='	' read -r queue format why; do
  grep -qP "^$queue\t[^\t]*\t[^\t]*\t$format: \Q$why\E$" <<<"$OUT" || fail "--list-printers for $queue: $OUT"
done <<'ROWS'
ZebraZPL	cups-raster	its driver rastertolabel takes CUPS raster
ZebraEPL	cups-raster	its driver rastertolabel takes CUPS raster
Driverless	pwg-raster	a driverless printer that takes PWG raster
Pelmora_Korvane	cups-raster	its driver rastertolabel takes CUPS raster
Office	pdf	its driver does not take raster
RawLabels	none	a raw queue: it takes raw printer data only, not drawn pages
ROWS
run_zentavo 0 --print-format pdf --list-printers
grep -qP '^ZebraZPL\t[^\t]*\t\t\Qpdf: --print-format pdf\E$' <<<"$OUT" || fail "--print-format pdf: $OUT"
run_zentavo 0 --explain '|1|LAB|FIRMA|AD|TARIH|P1|X|01.01.2000|E|T1|Tetkik|1234567890|'
grep -qF '"printing": [
    {"printer": "Pelmora Korvane", "queue": "Pelmora_Korvane", "format": "cups-raster", "why": "its driver rastertolabel takes CUPS raster"}
  ],' <<<"$OUT" || fail "--explain: $OUT"
run_zentavo 0 --explain --job lab '$x$No Such Queue$M1$M2$M3$M4$42$M8$'
grep -qF '{"printer": "No Such Queue", "queue": "Office", "format": "pdf", "why": "no queue has this name, so the default prints; its driver does not take raster"}' <<<"$OUT" ||
  fail "--explain of an unknown printer: $OUT"
run_zentavo 2 --print-format png '|1|'
run_zentavo 2 --print-format raster --output "$WORK/x" '|1|'

# --- ZPL, EPL2 and the driverless printer: the dots we drew ----------------
# The laboratory label ("$" job, 60 x 30 mm, Code 39) on each queue by name.
lab='$x$QUEUE$Ali Veli$FIRMA$01.01.2000$P1$12345678$Hemogram$'
ref=$(reference --job lab "${lab/QUEUE/ZebraZPL}")
expect_eq "$(decode pages pwg "$ref")" "1 480x240" "our own 60 x 30 mm label at 203 dpi"
expect_eq "$(barcode pwg "$ref")" "12345678" "our own label's barcode"
# queue       format  device file                               what
while IFS='	' read -r queue format device mime what; do
  run_zentavo 0 --job lab "${lab/QUEUE/$queue}"
  id=$(last_id)
  finish "$id"
  expect_eq "$("$CUPSJOBS" | tail -n 1 | cut -f2,4 --output-delimiter=/)" "$queue/$mime" "$what: the document's type"
  file=$(eval echo "$device")
  [ -s "$file" ] || fail "$what: nothing reached the device"
  expect_eq "$(decode pages "$format" "$file" | cut -d' ' -f1)" "1" "$what: one label"
  expect_eq "$(decode diff "$format" "$file" pwg "$ref")" "0" "$what: the dots equal ours"
  expect_eq "$(barcode "$format" "$file")" "12345678" "$what: the barcode"
done <<'ROWS'
ZebraZPL	zpl	$devices/zpl	application/vnd.cups-raster	ZPL through rastertolabel
ZebraEPL	epl	$devices/epl	application/vnd.cups-raster	EPL2 through rastertolabel
Driverless	pwg	$(ls -t $cups/ipp/spool/*.pwg | head -n 1)	image/pwg-raster	PWG raster to the driverless printer
ROWS
grep -q '^~DG' "$devices/zpl" || fail "the ZPL device file holds no ~DG graphic"
grep -q '^\^XA' "$devices/zpl" || fail "the ZPL device file holds no label format"
# Darkness, print speed and tear-off position stay the printer's own: the
# driver sets none of them (~SD, ^PR, ~TA) from our page header.
if grep -aqE '~SD|\^PR|~TA' "$devices/zpl"; then fail "the label changes the printer's settings: $(grep -aE '~SD|\^PR|~TA' "$devices/zpl")"; fi

# --- the automatic job's label as raster and as PDF -------------------------
one='|1|LAB|FIRMA|AD|TARIH|P1|X|01.01.2000|E|T1|Tetkik|1234567890|'
ref=$(reference "$one")
run_zentavo 0 "$one"
finish "$(last_id)"
cp "$devices/label" "$WORK/raster.zpl"
expect_eq "$(decode diff zpl "$WORK/raster.zpl" pwg "$ref")" "0" "the 50 x 30 mm label's dots through ZPL"
expect_eq "$(barcode zpl "$WORK/raster.zpl")" "1234567890" "the 50 x 30 mm label's barcode through ZPL"
run_zentavo 0 --print-format pdf "$one"
id=$(last_id)
finish "$id"
expect_eq "$("$CUPSJOBS" | tail -n 1 | cut -f4)" "application/pdf" "--print-format pdf sends PDF"
cp "$devices/label" "$WORK/pdf.zpl"
expect_eq "$(barcode zpl "$WORK/pdf.zpl")" "1234567890" "the label sent as PDF decodes too"
echo "dots in which the label sent as PDF differs from the raster we drew: $(decode diff zpl "$WORK/pdf.zpl" zpl "$WORK/raster.zpl")" \
  "(PDF $(decode pages zpl "$WORK/pdf.zpl" | cut -d' ' -f2), raster $(decode pages zpl "$WORK/raster.zpl" | cut -d' ' -f2))"

# The queue's own option chooses when the command line does not.
lpadmin -h "$CUPS_SERVER" -p Pelmora_Korvane -o zentavo-print-format-default=pdf
run_zentavo 0 "$one"
finish "$(last_id)"
expect_eq "$("$CUPSJOBS" | tail -n 1 | cut -f4)" "application/pdf" "the queue's option zentavo-print-format=pdf"
run_zentavo 0 --print-format raster "$one"
finish "$(last_id)"
expect_eq "$("$CUPSJOBS" | tail -n 1 | cut -f4)" "application/vnd.cups-raster" "--print-format wins over the option"
lpadmin -h "$CUPS_SERVER" -p Pelmora_Korvane -R zentavo-print-format-default
# A user's own lpoptions carry the option too.
mkdir -p "$WORK/home/.cups"
printf 'Dest ZebraEPL zentavo-print-format=pdf\n' > "$WORK/home/.cups/lpoptions"
printers=$(HOME="$WORK/home" "$ZENTAVO" --list-printers)
grep -qP '^ZebraEPL\t[^\t]*\t\t\Qpdf: its option zentavo-print-format=pdf\E$' <<<"$printers" ||
  fail "the user's lpoptions: $printers"

# Raster asked for on a queue whose driver takes none: not printed, said so.
before=$(job_count)
run_zentavo 1 --print-format raster --job lab "${lab/QUEUE/Office}"
grep -qF "was not printed: Printer Office takes no drawn pages: --print-format raster, but its driver does not take raster" <<<"$ERR" ||
  fail "raster on a PDF queue: $ERR"
expect_eq "$(job_count)" "$before" "nothing submitted for a format the queue does not take"

# A queue that refuses jobs: every raster label is reported, none counted printed.
cupsreject -h "$CUPS_SERVER" ZebraZPL
before=$(job_count)
run_zentavo 1 --job lab "${lab/QUEUE/ZebraZPL}"
grep -qF "refused the job" <<<"$ERR" || fail "a refusing raster queue: $ERR"
expect_eq "$(job_count)" "$before" "a refusing queue took nothing"
cupsaccept -h "$CUPS_SERVER" ZebraZPL

# --- 51 labels: 51 jobs, 51 labels, in order --------------------------------
# The queue holds the jobs; each is then let through alone, so the device
# file (written anew by every job) is read once per label.
many='|1|L|F|P|D|PR|X|B|S|'
for i in $(seq 1 51); do many+="T$i|Test|$((1234567000 + i))|"; done
first=$(( $(last_id) + 1 ))
cupsdisable -h "$CUPS_SERVER" Pelmora_Korvane
run_zentavo 0 "$many"
ids=$("$CUPSJOBS" | awk -F'\t' -v first="$first" '$1 >= first && $2 == "Pelmora_Korvane" {print $1}')
expect_eq "$(wc -l <<<"$ids")" "51" "51 jobs"
expect_eq "$("$CUPSJOBS" | awk -F'\t' -v first="$first" '$1 >= first {print $3}' | tr '\n' ' ')" \
  "$(for i in $(seq 1 51); do printf 'T%d_%d ' "$i" $((1234567000 + i)); done)" "the jobs in the request's order"
for id in $ids; do lp -h "$CUPS_SERVER" -i "$id" -H hold >/dev/null; done
cupsenable -h "$CUPS_SERVER" Pelmora_Korvane
n=0
for id in $ids; do
  n=$((n + 1))
  lp -h "$CUPS_SERVER" -i "$id" -H resume >/dev/null
  finish "$id"
  expect_eq "$(barcode zpl "$devices/label")" "$((1234567000 + n))" "label $n of 51"
done
echo "raster labels: ok"
