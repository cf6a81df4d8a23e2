# Data bands from templates: a header, rows and a footer with their totals;
# a footer after every row; a header repeated on every page its rows reach
# and not after its footer, with page-footer counts per page; groups over
# rows from a CSV file; a source nobody supplied and a header that belongs
# to no data band stop the report before it starts; keeps, levels, events,
# stops, page columns and outline entries.
source "$(dirname "$0")/lib/common.sh"
: "${ZREPORT:?run through ctest, which sets ZREPORT}"
command -v pdftotext >/dev/null || skip "pdftotext not installed"
FIXTURES="$(cd "$(dirname "$0")/data_bands" && pwd)"

# The text of a PDF (or one page), in drawing order, one trimmed line each.
pdf_lines() {
  local range=()
  [ -n "${2:-}" ] && range=(-f "$2" -l "$2")
  pdftotext -raw "${range[@]}" "$WORK/$1" - | sed 's/^[[:space:]]*//; s/[[:space:]]*$//' | grep -v '^$' || true
}

# 1. Rows in order. The totals: 3 rows of Line 1..3 count 3, sum 6, average 2,
# largest 3; after every row a footer totals that row alone.
while IFS='	' read -r template expected why; do
  run_zreport 0 render "$FIXTURES/$template.xml" -o "$template.pdf"
  got=$(pdf_lines "$template.pdf" | paste -sd'|')
  [ "$got" = "$expected" ] || fail "$template ($why): printed \"$got\", expected \"$expected\""
done <<'ROWS'
rows	Başlık|Satır 1/1|Satır 2/2|Satır 3/3|Toplam 3 6 2 3	header, three rows, footer with the totals of the rows
footer_after_each	Başlık|Satır 1/1|Toplam 1 1 1 1|Satır 2/2|Toplam 1 2 2 2|Satır 3/3|Toplam 1 3 3 3	the footer after every row, its totals reset each time
ROWS

# 2. Pages: twenty rows and a footer, then twelve rows of a second band.
run_zreport 0 render "$FIXTURES/pages.xml" -o pages.pdf
pages=$(pdfinfo "$WORK/pages.pdf" 2>/dev/null | awk '/^Pages:/ {print $2}')
[ -n "$pages" ] || pages=$(grep -c . <<<"$(for p in $(seq 1 50); do pdftotext -f "$p" -l "$p" "$WORK/pages.pdf" - 2>/dev/null | head -1; done)")
[ "$pages" -ge 3 ] || fail "pages.xml: expected several pages, got $pages"
rows=0 second=0 after_footer=0
for p in $(seq 1 "$pages"); do
  lines=$(pdf_lines pages.pdf "$p")
  n=$(grep -c '^Satır ' <<<"$lines" || true)
  m=$(grep -c '^İkinci ' <<<"$lines" || true)
  rows=$((rows + n))
  second=$((second + m))
  if [ "$after_footer" = 0 ]; then
    [ "$(head -1 <<<"$lines")" = "Başlık" ] || fail "page $p: does not start with the repeated header: $lines"
  else
    ! grep -qx "Başlık" <<<"$lines" || fail "page $p: the header is repeated after its footer: $lines"
  fi
  grep -qx "Sayfa $p: $n satır" <<<"$lines" || fail "page $p: the page footer does not count the page's $n rows: $lines"
  grep -qx "Son" <<<"$lines" && after_footer=1
done
[ "$rows" = 20 ] && [ "$second" = 12 ] || fail "pages.xml: $rows and $second rows printed, expected 20 and 12"
[ "$after_footer" = 1 ] || fail "pages.xml: no footer"

# 3b. Blocks kept together: a master row and its six detail rows do not fit
# below the first block, so the second moves whole to the next page, and
# each page footer counts only the detail rows on its page.
run_zreport 0 render "$FIXTURES/keep.xml" -o keep.pdf
expected="Blok 1|Satır 1|Satır 2|Satır 3|Satır 4|Satır 5|Satır 6|Sayfa 1: 6 satır"
for p in 1 2 3; do
  want=${expected//Blok 1/Blok $p}
  want=${want//Sayfa 1/Sayfa $p}
  got=$(pdf_lines keep.pdf "$p" | paste -sd'|')
  [ "$got" = "$want" ] || fail "keep.xml page $p: printed \"$got\", expected \"$want\""
done
[ -z "$(pdf_lines keep.pdf 4 2>/dev/null)" ] || fail "keep.xml: a fourth page"

# 4. Groups over rows read from a CSV file (its Turkish names in UTF-8). Two
# nested groups: Line restarts in every inner group while Line# runs on; each
# footer sees the last row of its own group, its totals are the group's, and
# a running total goes on across groups. A footer that hides after a group
# of one row. Rows a script hides count only with flag bit 0.
while IFS='	' read -r template expected why; do
  run_zreport 0 render "$FIXTURES/$template.xml" --data "Rows=$FIXTURES/groups.csv" -o "$template.pdf"
  got=$(pdf_lines "$template.pdf" | paste -sd'|')
  [ "$got" = "$expected" ] || fail "$template ($why): printed \"$got\", expected \"$expected\""
done <<'GROUPS'
groups	Şehir İzmir|Semt Alsancak|Ayşe 1 1 10|Çağrı 2 2 20|Semt sonu Alsancak 30 2 30|Semt Bornova|Şule 1 3 6|Semt sonu Bornova 6 1 36|Şehir sonu İzmir 36 6 20 12|Şehir Ankara|Semt Çankaya|Öykü 1 4 7|Ümit 2 5 3|Semt sonu Çankaya 10 2 46|Şehir sonu Ankara 10 3 7 5|Genel 46 5	nested groups, their footers and totals
single	Semt Alsancak|Ayşe|Çağrı|Semt sonu Alsancak 2|Semt Bornova|Şule|Semt Çankaya|Öykü|Ümit|Semt sonu Çankaya 2	HideIfSingleDataRecord after two rows, one row and two rows
invisible	Ayşe|Çağrı|Öykü|Görünen 37 3 tümü 46 5	hidden rows in the totals with flag bit 0 only
GROUPS

# 5. A template naming a source nobody supplied does not run (single.xml
# holds no source of its own: --data above made one).
run_zreport 1 render "$FIXTURES/single.xml" -o missing.pdf
grep -qF 'Dataset "Rows" does not exist' <<<"$ERR" || fail "single.xml without --data: $ERR"
[ ! -e "$WORK/missing.pdf" ] || fail "single.xml without --data: a file was written"

# 3. A header above no data band: an error before the run, nothing written.
run_zreport 1 render "$FIXTURES/unconnected.xml" -o unconnected.pdf
grep -qF "Unconnected header/footer Header1" <<<"$ERR" || fail "unconnected.xml: $ERR"
[ ! -e "$WORK/unconnected.pdf" ] || fail "unconnected.xml: a file was written"
# 6. Keeps, repeated headers, levels, events and stops, page by page ("##"
# between pages). The pages hold 188.98 px (60 mm less margins) or 226.77
# (70 mm); rows are 20 px. DATA is a CSV file for the source "Rows" or "-".
while IFS='	' read -r template data expected why; do
  args=()
  [ "$data" = - ] || args=(--data "Rows=$FIXTURES/$data")
  run_zreport 0 render "$FIXTURES/$template.xml" "${args[@]}" -o "$template.pdf"
  pages=$(pdfinfo "$WORK/$template.pdf" 2>/dev/null | awk '/^Pages:/ {print $2}')
  got=""
  for p in $(seq 1 "${pages:-1}"); do
    got+="${got:+ ## }$(pdf_lines "$template.pdf" "$p" | paste -sd'|')"
  done
  [ "$got" = "$expected" ] || fail "$template ($why): printed \"$got\", expected \"$expected\""
done <<'PAGES'
rowcount	-	Satır 1|Satır 2|Satır 3|Satır 4	RowCount 4 without a data set prints four rows
levels	-	L1 1|L2 1|L3 1|L4 1|L5 1|L6 1|L6 2|L1 2|L2 1|L3 1|L4 1|L5 1|L6 1|L6 2	master, detail, sub-detail and the bands of levels 4 to 6 nest in that order
master_detail_event	-	Ana 1|Alt 1|Ana 2|Alt 1|Alt 2|Ana 3|Alt 1|Alt 2|Alt 3|n=3	OnMasterDetail runs once per master row, before its detail rows are walked, and sets their count
stop_engine	-	Ana 1|Ana 2|Ana 3|Son	Engine.StopReport after row 3: no further row and no later band, the footer of the rows shown closes them
stop_terminated	-	Ana 1|Ana 2|Son	Report.Terminated set by a handler after row 2 stops the same way
header_breaks	-	Başlangıç ## Başlık|Satır 1|Satır 2|Satır 3|Satır 4|Satır 5|Satır 6|Satır 7|Satır 8 ## Başlık|Satır 9|Satır 10	a repeated header that itself breaks the page is printed once on the new page, then on the next
keep_header	-	Ön 1|Ön 2|Ön 3|Ön 4|Ön 5|Ön 6|Ön 7|Ön 8 ## Başlık|Satır 1|Satır 2|Satır 3	KeepHeader: the header fits below eight rows but its first row does not, so both move
keep_footer	-	Satır 1|Satır 2|Satır 3|Satır 4|Satır 5|Satır 6|Satır 7|Sayfa 1: 7 28 ## Satır 8|Son 8 36|Sayfa 2: 1 8	KeepFooter: the footer takes row 8 along and its values leave page 1's totals (1..7: 7 rows, 28) for page 2's
keep_child	-	Satır 1|Ek 1|Satır 2|Ek 2|Satır 3|Ek 3|Satır 4|Ek 4 ## Satır 5|Ek 5|Satır 6|Ek 6	KeepChild: row 5 fits, its child does not, and the pair moves
keep_group	keep_group.csv	Grup A 1|Satır 1|Satır 2|Satır 3|Satır 4|Son A 10 ## Grup B 2|Satır 5|Satır 6|Satır 7|Satır 8|Satır 9|Son B 35	KeepTogether on a group header moves the whole of group B
keep_reprint	-	Ön|Başlık|Blok 1|Satır 1|Satır 2|Satır 3|Blok 2|Satır 1|Satır 2|Satır 3 ## Başlık|Blok 3|Satır 1|Satır 2|Satır 3|Blok 4|Satır 1|Satır 2|Satır 3|Son	a header listed during the first block's keep is repeated above a block kept later
group_reprint	group_reprint.csv	Grup A 1|Satır 1|Satır 2|Satır 3|Satır 4|Satır 5|Satır 6|Satır 7|Satır 8 ## Grup A 1|Satır 9|Satır 10|Son A 55|Grup B 2|Satır 11|Satır 12|Son B 23	a repeated group header shows its own group's number (1), not the row's
columns	-	Sayfa 1|Sütun başı|Başlık|Satır 1|Satır 2|Satır 3|Satır 4|Satır 5|Sütun sonu 5|Sütun başı|Başlık|Satır 6|Satır 7|Satır 8|Satır 9|Satır 10|Sütun sonu 5 ## Sayfa 2|Sütun başı|Başlık|Satır 11|Satır 12|Satır 13|Sütun sonu 3	page columns: column header and repeated header atop each column, a footer with the count of each column
PAGES

# 7. Where things stand, from the prepared report. Two columns of 55 mm
# (the second at 55 x 3.77953 = 207.87 px) below a 20 px page header: each
# column starts at 20 with the column header and the repeated header, rows
# go from 60 to 140, the column footer stands below the last row of its
# column, and page 2 starts again in column 1.
command -v python3 >/dev/null || skip "python3 not installed"
prepared() { python3 "$(dirname "$0")/lib/prepared.py" "$WORK/$1" "$2"; }
run_zreport 0 prepare "$FIXTURES/columns.xml" -o columns.prepared.xml
expected="1 PageHeader1 0.00 0.00
1 ColumnHeader1 0.00 20.00
1 Header1 0.00 40.00
1 MasterData1 0.00 60.00
1 MasterData1 0.00 80.00
1 MasterData1 0.00 100.00
1 MasterData1 0.00 120.00
1 MasterData1 0.00 140.00
1 ColumnFooter1 0.00 160.00
1 ColumnHeader1 207.87 20.00
1 Header1 207.87 40.00
1 MasterData1 207.87 60.00
1 MasterData1 207.87 80.00
1 MasterData1 207.87 100.00
1 MasterData1 207.87 120.00
1 MasterData1 207.87 140.00
1 ColumnFooter1 207.87 160.00
2 PageHeader1 0.00 0.00
2 ColumnHeader1 0.00 20.00
2 Header1 0.00 40.00
2 MasterData1 0.00 60.00
2 MasterData1 0.00 80.00
2 MasterData1 0.00 100.00
2 ColumnFooter1 0.00 120.00"
expect_eq "$(prepared columns.prepared.xml bands)" "$expected" "columns.xml: bands stored (page, band, left, top)"

# 8. Outline entries (depth, text, page, top). Data rows under their group's
# entry, also on the page their rows spill onto; a block kept together takes
# its entry along to the page it moves to (top 0 there, not 140 on the page
# it left).
while IFS='	' read -r template data expected why; do
  args=()
  [ "$data" = - ] || args=(--data "Rows=$FIXTURES/$data")
  run_zreport 0 prepare "$FIXTURES/$template.xml" "${args[@]}" -o "$template.prepared.xml"
  expect_eq "$(prepared "$template.prepared.xml" outline | paste -sd'|')" "$expected" "$template: outline ($why)"
done <<'OUTLINE'
group_reprint	group_reprint.csv	1 Grup A 1 0|2 1 1 20|2 2 1 40|2 3 1 60|2 4 1 80|2 5 1 100|2 6 1 120|2 7 1 140|2 8 1 160|2 9 2 20|2 10 2 40|1 Grup B 2 80|2 11 2 100|2 12 2 120	group headers and rows, below the repeated header on page 2
outline_keep	-	1 Blok 1 1 0|1 Blok 2 2 0|1 Blok 3 3 0	each kept block's entry moves with it
OUTLINE
echo "data bands: all checks passed"
