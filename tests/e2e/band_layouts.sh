# Band layouts from templates, read back from the PDF (pdftotext -layout)
# and from the prepared report: a data band in three columns, alone and with
# groups; a band split over pages with the rest of its text, its bottom and
# full-height objects, and objects that cannot fit even on an empty page; a
# cross-tab of three groups by twelve months in two page widths with its
# totals; subreports beside and inside a band, nested, and across pages;
# the label sheet template with 40 rows whose barcodes decode at 300 dpi.
source "$(dirname "$0")/lib/common.sh"
: "${ZREPORT:?run through ctest, which sets ZREPORT}"
command -v pdftotext >/dev/null || skip "pdftotext not installed"
command -v python3 >/dev/null || skip "python3 not installed"
FIXTURES="$(cd "$(dirname "$0")/band_layouts" && pwd)"
prepared() { python3 "$(dirname "$0")/lib/prepared.py" "$WORK/$1" "$2"; }
page_count() { pdfinfo "$WORK/$1" 2>/dev/null | awk '/^Pages:/ {print $2}'; }
# The text of one page laid out as drawn, blanks squeezed, empty lines gone.
layout_lines() {
  pdftotext -layout -f "$2" -l "$2" "$WORK/$1" - | tr -d '\f' | tr -s ' ' | sed 's/^ //; s/ $//' | grep -v '^$' || true
}
# Every page's lines joined by "|", pages by " ## ".
all_pages() {
  local out="" p
  for p in $(seq 1 "$(page_count "$1")"); do out+="${out:+ ## }$(layout_lines "$1" "$p" | paste -sd'|')"; done
  echo "$out"
}

# 1. Band columns: 3 columns of 100 px with a 10 px gap (110 apart), rows
# of 40 px below a 20 px header on pages of 188.98 px (60 mm less margins).
# Rows 1-12 fill four rows of columns (tops 20, 60, 100, 140); rows 13-15
# would end at 220 and move whole to page 2, under the repeated header.
run_zreport 0 prepare "$FIXTURES/band_columns.xml" -o band_columns.prepared.xml
expected="1 Header1 0.00 0.00"
for top in 20 60 100 140; do for left in 0 110 220; do expected+="
1 MasterData1 $left.00 $top.00"; done; done
expected+="
2 Header1 0.00 0.00
2 MasterData1 0.00 20.00
2 MasterData1 110.00 20.00
2 MasterData1 220.00 20.00
2 Footer1 0.00 60.00"
expect_eq "$(prepared band_columns.prepared.xml bands)" "$expected" "band_columns.xml: bands stored (page, band, left, top)"
run_zreport 0 render "$FIXTURES/band_columns.xml" -o band_columns.pdf
expect_eq "$(all_pages band_columns.pdf)" \
  "Başlık|Satır 1 Satır 2 Satır 3|Satır 4 Satır 5 Satır 6|Satır 7 Satır 8 Satır 9|Satır 10 Satır 11 Satır 12 ## Başlık|Satır 13 Satır 14 Satır 15|Son 15" \
  "band_columns.xml: rows left to right, a row of columns that does not fit moved whole"

# 2. A group change closes the row of columns: group A's fourth row starts
# a row at 60, the footer stands below it at 100; group B starts afresh.
run_zreport 0 prepare "$FIXTURES/column_groups.xml" --data "Rows=$FIXTURES/column_groups.csv" -o column_groups.prepared.xml
expect_eq "$(prepared column_groups.prepared.xml bands | paste -sd'|')" \
  "1 GroupHeader1 0.00 0.00|1 MasterData1 0.00 20.00|1 MasterData1 110.00 20.00|1 MasterData1 220.00 20.00|1 MasterData1 0.00 60.00|1 GroupFooter1 0.00 100.00|1 GroupHeader1 0.00 120.00|1 MasterData1 0.00 140.00|1 MasterData1 110.00 140.00|1 GroupFooter1 0.00 180.00" \
  "column_groups.xml: groups close their row of columns"

# 3. A band split over pages. Lines of a 10-point memo are 83/6.25 + 2 =
# 15.28 px. Page 1 has 168.98 - 20 = 148.98 px below the header: 9 lines
# (137.52 px); pages 2 and 3 have 168.98: 11 lines, then the last 10. The
# memo below ("Son") starts where a line no longer fits and goes to page 4,
# with the bottom-aligned "Alt" beside it; the full-height frame runs
# through every part.
run_zreport 0 render "$FIXTURES/split.xml" -o split.pdf
want=("Başlık|Satır 1 Kenar" "Satır 10" "Satır 21" "Son Alt")
last=("Satır 9|Sayfa 1" "Satır 20|Sayfa 2" "Satır 30|Sayfa 3" "Son Alt|Sayfa 4")
[ "$(page_count split.pdf)" = 4 ] || fail "split.xml: $(page_count split.pdf) pages, expected 4"
for p in 1 2 3 4; do
  lines=$(layout_lines split.pdf "$p" | paste -sd'|')
  [[ "$lines" == "${want[$p-1]}"* ]] || fail "split.xml page $p starts \"$lines\", expected \"${want[$p-1]}\""
  [[ "$lines" == *"${last[$p-1]}" ]] || fail "split.xml page $p ends \"$lines\", expected \"${last[$p-1]}\""
done
for n in $(seq 1 30); do
  [ "$(pdftotext "$WORK/split.pdf" - | tr -d '\f' | grep -c "^Satır $n\$")" = 1 ] || fail "split.xml: line $n not printed once"
done
run_zreport 0 prepare "$FIXTURES/split.xml" -o split.prepared.xml
expect_eq "$(prepared split.prepared.xml sizes | grep MasterData1 | paste -sd'|')" \
  "1 MasterData1 0.00 20.00 148.98|2 MasterData1 0.00 0.00 168.98|3 MasterData1 0.00 0.00 168.98|4 MasterData1 0.00 0.00 20.00" \
  "split.xml: the parts (page, left, top, height)"
expect_eq "$(prepared split.prepared.xml objects | grep -E 'MemoEnd|MemoBottom' | paste -sd'|')" \
  "4 MemoEnd 0.00 0.00 Son|4 MemoBottom 310.00 0.00 Alt" "split.xml: the last part's objects"
# Objects that cannot fit on an empty page end the report with an error,
# soon: a shape taller than the page, a line of text taller than the page.
while IFS='	' read -r template message; do
  run_zreport 1 render --timeout 60 "$FIXTURES/$template.xml" -o "$template.pdf"
  grep -qF "$message" <<<"$ERR" || fail "$template.xml: $ERR"
  [ ! -e "$WORK/$template.pdf" ] || fail "$template.xml: a file was written"
done <<'TALL'
split_too_tall	MasterData1: Shape1 does not fit on an empty page
split_huge_line	MasterData1: MemoHuge does not fit on an empty page
TALL

# 4. A cross-tab: tests in three sections by twelve months. A cell is the
# test's base (100 .. 600) plus the month's number. The row header column is
# 100 px, months 60, the total 70; the page is 529.13 px wide, so months 1-7
# fit (ending at 520) and 8-12 with the total go to a page of their own with
# the row header repeated. Row totals are 12 x base + 78; section subtotals
# per month 2 x base + 2m; the grand total per month 2100 + 6m, in all 25668.
# Pages are 226.77 px high less a 20 px page footer: the third section's
# header (at 200) does not fit, so pages 1 and 2 are the two halves of the
# first two sections and 3 and 4 those of the third, each with its footer.
run_zreport 0 render "$FIXTURES/crosstab.xml" --data "Testler=$FIXTURES/crosstab_tests.csv" \
  --data "Ay=$FIXTURES/crosstab_months.csv" -o crosstab.pdf
expect_eq "$(all_pages crosstab.pdf)" "$(cat <<'PAGES' | paste -sd'|' | sed 's/|##|/ ## /g'
Sayfa 1
Grup Ocak Şubat Mart Nisan Mayıs Haziran Temmuz
Biyokimya
Glukoz 101 102 103 104 105 106 107
Üre 201 202 203 204 205 206 207
Ara toplam 302 304 306 308 310 312 314
Hematoloji
Hemogram 301 302 303 304 305 306 307
Sedim 401 402 403 404 405 406 407
Ara toplam 702 704 706 708 710 712 714
Alt 1
##
Sayfa 2
Grup Ağustos Eylül Ekim Kasım Aralık Toplam
Biyokimya
Glukoz 108 109 110 111 112 1278
Üre 208 209 210 211 212 2478
Ara toplam 316 318 320 322 324 3756
Hematoloji
Hemogram 308 309 310 311 312 3678
Sedim 408 409 410 411 412 4878
Ara toplam 716 718 720 722 724 8556
Alt 2
##
Sayfa 3
Grup Ocak Şubat Mart Nisan Mayıs Haziran Temmuz
Mikrobiyoloji
Kültür 501 502 503 504 505 506 507
Gaita 601 602 603 604 605 606 607
Ara toplam 1102 1104 1106 1108 1110 1112 1114
Genel toplam 2106 2112 2118 2124 2130 2136 2142
Alt 3
##
Sayfa 4
Grup Ağustos Eylül Ekim Kasım Aralık Toplam
Mikrobiyoloji
Kültür 508 509 510 511 512 6078
Gaita 608 609 610 611 612 7278
Ara toplam 1116 1118 1120 1122 1124 13356
Genel toplam 2148 2154 2160 2166 2172 25668
Alt 4
PAGES
)" "crosstab.xml: slices, their order and totals"

# 5. Subreports beside a master band: one runs its rows from its place
# (x 120), one prints on the band (x 240), and holds a nested one (x 240 +
# 100) whose rows of 10 px make each of its rows 20 high; the band grows to
# 40 around them; the next row starts below the furthest (the three rows of
# the first, 60).
run_zreport 0 prepare "$FIXTURES/subreports.xml" -o subreports.prepared.xml
expected=""
for row in 0 60; do
  n=$((row / 60 + 1))
  expected+="${expected:+|}1 MemoAna 0.00 $row.00 Ana $n"
  for sub in 0 20; do
    expected+="|1 MemoUst 240.00 $((row + sub)).00 Üst $((sub / 20 + 1))"
    expected+="|1 MemoIc 340.00 $((row + sub)).00 İç 1|1 MemoIc 340.00 $((row + sub + 10)).00 İç 2"
  done
  for sub in 0 20 40; do expected+="|1 MemoYan 120.00 $((row + sub)).00 Yan $((sub / 20 + 1))"; done
done
expected+="|1 MemoSon 0.00 120.00 Son"
expect_eq "$(prepared subreports.prepared.xml objects | paste -sd'|')" "$expected" "subreports.xml: objects (page, name, x, y, text)"
expect_eq "$(prepared subreports.prepared.xml sizes | grep MasterData1 | paste -sd'|')" \
  "1 MasterData1 0.00 0.00 40.00|1 MasterData1 0.00 60.00 40.00" "subreports.xml: the band grows around the collected rows"
# A subreport that runs over a page: twelve rows of 20 px from 0 fill page 1
# with 9, the next master row starts on page 2 after row 12 (at 60), its
# subreport fills that page with 6 and page 3 with 6, and the footer follows.
run_zreport 0 prepare "$FIXTURES/subreport_pages.xml" -o subreport_pages.prepared.xml
expected="1 MasterData1 0.00 0.00"
for y in 0 20 40 60 80 100 120 140 160; do expected+="|1 SubData 120.00 $y.00"; done
for y in 0 20 40; do expected+="|2 SubData 120.00 $y.00"; done
expected+="|2 MasterData1 0.00 60.00"
for y in 60 80 100 120 140 160; do expected+="|2 SubData 120.00 $y.00"; done
for y in 0 20 40 60 80 100; do expected+="|3 SubData 120.00 $y.00"; done
expected+="|3 Footer1 0.00 120.00"
expect_eq "$(prepared subreport_pages.prepared.xml bands | paste -sd'|')" "$expected" "subreport_pages.xml: the output goes on after the furthest point"

# 6. The label sheet: 40 rows in labels of 63.5 x 38.1 mm (240 x 144 px),
# 3 across and 7 down on A4, so 21 on page 1 and 19 on page 2, each label
# with its own barcode, every one decoding at 300 dpi.
SHEET="$SOURCE_DIR/templates/LabEtiketSayfasi.xml"
run_zreport 0 prepare "$SHEET" --data "Etiketler=$FIXTURES/etiketler.csv" -o sheet.prepared.xml
expected=""
for i in $(seq 0 39); do
  page=$((i / 21 + 1)) k=$((i % 21))
  left=$(awk -v c=$((k % 3)) 'BEGIN { printf "%.2f", c * 249.6 }')
  expected+="${expected:+|}$page Etiket $left $((k / 3 * 144)).00"
done
expect_eq "$(prepared sheet.prepared.xml bands | paste -sd'|')" "$expected" "label sheet: labels in 3 columns, 7 rows a page"
if command -v zbarimg >/dev/null; then
  run_zreport 0 render "$SHEET" --data "Etiketler=$FIXTURES/etiketler.csv" --format png --dpi 300 -o sheet.png
  for page in 1 2; do
    got=$(zbarimg -q --raw "$WORK/sheet-$page.png" 2>/dev/null | sort | paste -sd' ')
    first=$(( (page - 1) * 21 + 1 )) count=$(( page == 1 ? 21 : 19 ))
    want=$(for n in $(seq "$first" $((first + count - 1))); do printf '24%08d\n' "$n"; done | paste -sd' ')
    expect_eq "$got" "$want" "label sheet page $page: barcodes decoded at 300 dpi"
  done
else
  echo "zbarimg not installed: label sheet barcodes not decoded"
fi
echo "band layouts: all checks passed"
