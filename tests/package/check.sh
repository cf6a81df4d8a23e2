#!/usr/bin/env bash
# Checks the Debian package as a lab's IT person gets it. lintian finds no
# error in it. Unpacked into a temporary root (dpkg -x), both programs run
# from there and load every module from there, never from the build tree;
# labels print into files; the desktop entry, the AppStream metainfo and the
# manual pages validate; the package's version is the one the programs
# print; its maintainer scripts register the zentavo: URL scheme in a
# desktop database and forget it again, and xdg-mime makes zentavo a user's
# own handler as the README says.
# Usage: check.sh PACKAGE.deb BUILD_DIR   (BUILD_DIR: the build it was made from)
set -euo pipefail
deb=$(realpath "${1:?usage: check.sh PACKAGE.deb BUILD_DIR}")
build=$(realpath "${2:?usage: check.sh PACKAGE.deb BUILD_DIR}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# expect_eq ACTUAL EXPECTED WHAT
expect_eq() {
  [ "$1" = "$2" ] || fail "$3"$'\n'"  expected: $2"$'\n'"  actual:   $1"
}
for tool in dpkg-deb dpkg-parsechangelog lintian desktop-file-validate appstreamcli update-desktop-database xdg-mime man lexgrog \
  pdftotext; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (tools/install-deps.sh installs it)"
done
# Nothing the programs do here may reach a print server or a display.
export XDG_STATE_HOME="$work/state" CUPS_SERVER="$work/no-print-server.sock"
unset DISPLAY WAYLAND_DISPLAY

# lintian: no error; its other tags are shown for the reader.
lintian --fail-on error --color never "$deb" >"$work/lintian" 2>&1 || {
  cat "$work/lintian" >&2
  fail "lintian reports errors in $deb"
}
grep -v '^running with root privileges' "$work/lintian" || true

root="$work/root"
dpkg-deb -x "$deb" "$root"
dpkg-deb -e "$deb" "$work/control"
version=$(dpkg-deb -f "$deb" Version)
expect_eq "$(dpkg-deb -f "$deb" Package)" "zentavo" "package name"

# Where everything is. The modules are wherever LIBDIR/zentavo puts them
# (lib/zentavo, or the multiarch folder), each module the build made.
for f in usr/bin/zentavo usr/bin/zreport usr/share/applications/zentavo.desktop \
  usr/share/metainfo/org.zentavo.zentavo.metainfo.xml usr/share/man/man1/zentavo.1.gz \
  usr/share/man/man1/zreport.1.gz usr/share/doc/zentavo/copyright usr/share/doc/zentavo/changelog.gz; do
  [ -f "$root/$f" ] || fail "not in the package: /$f"
done
modules_dir=$(find "$root/usr/lib" -type d -name zentavo | head -n 1)
[ -n "$modules_dir" ] || fail "no module folder under /usr/lib"
packaged=$(cd "$modules_dir" && ls -- *.so | sort)
built=$(cd "$build/modules" && ls -- *.so | sort)
expect_eq "$packaged" "$built" "the package holds every module of the build"
# The changelog's newest entry is of this version: a version raised in
# CMakeLists.txt needs its entry in packaging/debian/changelog.
zcat "$root/usr/share/doc/zentavo/changelog.gz" >"$work/changelog"
expect_eq "$(dpkg-parsechangelog -l "$work/changelog" -S Version)" "$version" "the changelog's newest version"
grep -qw 'libcups2' <(dpkg-deb -f "$deb" Depends) ||
  fail "the dependencies are not read from the libraries: $(dpkg-deb -f "$deb" Depends)"

# The programs run from the unpacked tree and say the package's version.
zentavo="$root/usr/bin/zentavo"
zreport="$root/usr/bin/zreport"
for program in zentavo zreport; do
  said=$("$root/usr/bin/$program" --version)
  [[ "$said" =~ ^$program\ ${version//./\\.}(\ \(git\ [0-9a-f]+(-modified)?\))?$ ]] ||
    fail "$program --version says \"$said\", the package is $version"
done
"$zreport" --help >"$work/zreport-help" || fail "zreport --help from the package"
for command in barcode dump roundtrip prepare render draw syntax run printers; do
  grep -q "^  $command " "$work/zreport-help" || fail "zreport --help does not list $command"
done
expect_eq "$("$zreport" barcode --type bcCode128C --text 12 --modules)" "$("$build/tools/zreport/zreport" barcode \
  --type bcCode128C --text 12 --modules)" "the packaged zreport encodes as the built one"

# A label printed into files by the packaged program: the PDF carries the
# request's text, and the PWG raster (written by libcups) loads the print
# system module from the package.
request='|1|LAB|FIRMA|AD|TARIH|P1|X|01.01.2000|E|T1|Tetkik|123|'
"$zentavo" --output "$work/pdf" "$request" >/dev/null || fail "zentavo --output from the package"
[ -f "$work/pdf/T1_123.pdf" ] || fail "no T1_123.pdf: $(ls "$work/pdf")"
pdftotext "$work/pdf/T1_123.pdf" - | grep -q '123 / P1' || fail "the label's PDF lacks its text"
# loaded MODULE COMMAND...: the files named MODULE the loader opened for COMMAND.
loaded() {
  local module=$1
  shift
  LD_DEBUG=files "$@" 2>&1 >/dev/null | grep -Eo "/[^[:space:]=]*/$module" | sort -u || true
}
expect_eq "$(loaded zentavo-cups.so "$zentavo" --output "$work/pwg" --format pwg --dpi 203 "$request")" \
  "$modules_dir/zentavo-cups.so" "the print system module comes from the package"
[ "$(head -c 4 "$work/pwg/T1_123.pwg")" = "RaS2" ] || fail "T1_123.pwg is no PWG raster"
# The window module, with a display that is not there: loaded from the
# package; the run goes on without the window.
expect_eq "$(DISPLAY=:9876 loaded zentavo-gtk.so "$zentavo" '|2|')" "$modules_dir/zentavo-gtk.so" \
  "the window module comes from the package"

# The desktop entry and the metainfo, alone and together.
desktop-file-validate "$root/usr/share/applications/zentavo.desktop" || fail "desktop-file-validate"
grep -qx 'MimeType=x-scheme-handler/zentavo;' "$root/usr/share/applications/zentavo.desktop" ||
  fail "the desktop entry handles no zentavo: links"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.zentavo.zentavo.metainfo.xml" ||
  fail "appstreamcli validate"
appstreamcli validate-tree --no-net "$root" || fail "appstreamcli validate-tree"

# The manual pages: man renders them without a warning, with a NAME line
# that whatis reads, for the package's version.
for page in zentavo zreport; do
  file="$root/usr/share/man/man1/$page.1.gz"
  MANWIDTH=80 man --warnings -l "$file" >"$work/$page.txt" 2>"$work/$page.warnings" || fail "man -l $page"
  [ ! -s "$work/$page.warnings" ] || fail "man -l $page warns: $(cat "$work/$page.warnings")"
  lexgrog "$file" | grep -q "\"$page - " || fail "no whatis line in $page(1): $(lexgrog "$file")"
  grep -q "Zentavo $version" "$work/$page.txt" || fail "$page(1) is not of version $version"
done

# The maintainer scripts, run as dpkg runs them for a root elsewhere
# (DPKG_ROOT): installing registers the URL scheme, removing forgets it.
cache="$root/usr/share/applications/mimeinfo.cache"
DPKG_ROOT="$root" sh "$work/control/postinst" configure || fail "postinst configure"
grep -qx 'x-scheme-handler/zentavo=zentavo.desktop;' "$cache" || fail "postinst did not register zentavo: links"
# A user's own default handler, as the README says.
XDG_DATA_HOME="$work/data" XDG_DATA_DIRS="$root/usr/share" XDG_CONFIG_HOME="$work/config" XDG_CURRENT_DESKTOP=X-Generic \
  xdg-mime default zentavo.desktop x-scheme-handler/zentavo
expect_eq "$(XDG_DATA_HOME="$work/data" XDG_DATA_DIRS="$root/usr/share" XDG_CONFIG_HOME="$work/config" \
  XDG_CURRENT_DESKTOP=X-Generic xdg-mime query default x-scheme-handler/zentavo)" "zentavo.desktop" \
  "xdg-mime default makes zentavo the user's handler"
rm "$root/usr/share/applications/zentavo.desktop"
DPKG_ROOT="$root" sh "$work/control/postrm" remove || fail "postrm remove"
! grep -q 'zentavo' "$cache" || fail "postrm left zentavo: links registered: $(cat "$cache")"
echo "package $(basename "$deb"): ok"
