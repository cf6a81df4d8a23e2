# cmake --install puts both programs and a desktop entry that registers the
# zentavo: URL scheme, so a clinic's web page can start a print.
source "$(dirname "$0")/lib/common.sh"
: "${BUILD_DIR:?}"
command -v desktop-file-validate >/dev/null || skip "desktop-file-utils is not installed"
cmake --install "$BUILD_DIR" --prefix "$WORK/prefix" >/dev/null
for f in bin/zentavo bin/zreport share/applications/zentavo.desktop lib/zentavo/zentavo-cups.so \
  lib/zentavo/zentavo-gtk.so lib/zentavo/zentavo-sqlite.so lib/zentavo/zentavo-pq.so \
  share/man/man1/zentavo.1.gz share/man/man1/zreport.1.gz \
  share/metainfo/org.zentavo.zentavo.metainfo.xml; do
  [ -e "$WORK/prefix/$f" ] || fail "not installed: $f"
done
entry="$WORK/prefix/share/applications/zentavo.desktop"
desktop-file-validate "$entry" || fail "desktop entry does not validate"
grep -qx 'MimeType=x-scheme-handler/zentavo;' "$entry" || fail "no zentavo: scheme handler"
grep -qx 'Exec=zentavo %u' "$entry" || fail "Exec does not pass the URL"
# The URL a browser hands over is a request like any other.
"$WORK/prefix/bin/zentavo" --explain 'zentavo:|2|x|' | grep -q '"|": \["2","x"\]' || fail "URL scheme request"
# The installed program takes its print system module from the prefix, not
# from the build tree it was built in.
loaded=$(loaded_files '/[^[:space:]=]*zentavo-cups\.so' "$WORK/prefix/bin/zentavo" --list-printers)
expect_eq "$loaded" "$WORK/prefix/lib/zentavo/zentavo-cups.so" "module loaded by the installed program"
# A damaged database module fails only the sources that need it, with the
# loader's reason, and never the reports that do without it.
for m in sqlite pq; do printf 'not a module\n' >"$WORK/prefix/lib/zentavo/zentavo-$m.so"; done
zreport_installed="$WORK/prefix/bin/zreport"
while IFS='^' read -r template data message; do
  rc=0
  "$zreport_installed" render "$SOURCE_DIR/tests/e2e/$template" --data "$data" -o "$WORK/m.pdf" >/dev/null \
    2>"$WORK/m.err" || rc=$?
  expect_eq "$rc" 1 "exit status with a damaged module: $data"
  grep -qF -- "$message" "$WORK/m.err" || fail "damaged module, $data: expected \"$message\", got: $(cat "$WORK/m.err")"
  [ ! -e "$WORK/m.pdf" ] || fail "damaged module, $data: a file was written"
done <<ROWS
sql_sources/patients.xml^Rows=sqlite:$WORK/none.db^Dataset "Rows": Cannot load zentavo-sqlite.so: $WORK/prefix/lib/zentavo/zentavo-sqlite.so:
data_sources/groups.xml^Rows=postgresql:///x?host=$WORK/nowhere^Dataset "Rows": Cannot load zentavo-pq.so: $WORK/prefix/lib/zentavo/zentavo-pq.so:
ROWS
"$zreport_installed" render "$SOURCE_DIR/tests/e2e/data_sources/patients.xml" \
  --data "Patients=$SOURCE_DIR/tests/e2e/data_sources/patients.csv" --param Kurum=a -o "$WORK/csv.pdf" ||
  fail "a CSV report needs no database module"
echo "install: ok"
