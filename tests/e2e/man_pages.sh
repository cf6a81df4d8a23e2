# The manual pages say what the programs take. zentavo(1)'s OPTIONS are the
# options zentavo --help lists; each subcommand's section of zreport(1) has
# the options of that subcommand's --help, and the page has a section for
# every subcommand zreport --help lists; neither page names an option the
# program does not have. groff and man render both without a warning, and
# each carries the programs' version.
source "$(dirname "$0")/lib/common.sh"
command -v groff >/dev/null || skip "groff is not installed"
command -v man >/dev/null || skip "man-db is not installed"
pages="$BUILD_DIR/man"
[ -f "$pages/zentavo.1" ] && [ -f "$pages/zreport.1" ] || fail "no manual pages in $pages"

# troff_text PAGE: the page's text with troff's dashes and font changes read
# as plain text, its comments left out.
troff_text() { grep -v '^\.\\"' "$1" | sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' -e 's/\\%//g'; }
# section TEXTFILE HEADING: the lines after the heading line up to the next one.
section() { awk -v heading="$2" '$0 == heading { on = 1; next } on && /^\.S[HS]( |$)/ { exit } on' "$1"; }
# long_options, all_options: the options named on standard input, one a
# line, sorted. zentavo has long options only; its help names lpoptions's
# -p and -o, which are not its own.
long_options() { { grep -oE '(^|[^[:alnum:]_-])--[a-z][a-z0-9-]*' || true; } | sed -E 's/^[^-]*//' | sort -u; }
all_options() { { grep -oE '(^|[^[:alnum:]_-])--?[a-z][a-z0-9-]*' || true; } | sed -E 's/^[^-]*//' | sort -u; }
# same_options WHAT HELP MAN: fails, naming what only one of them has.
same_options() {
  local only_help only_man
  only_help=$(comm -23 <(echo "$2") <(echo "$3") | tr '\n' ' ')
  only_man=$(comm -13 <(echo "$2") <(echo "$3") | tr '\n' ' ')
  [ -z "$only_help$only_man" ] || fail "$1: only in --help: [$only_help], only in the man page: [$only_man]"
}

troff_text "$pages/zentavo.1" >"$WORK/zentavo.txt"
troff_text "$pages/zreport.1" >"$WORK/zreport.txt"

# zentavo: its options against --help, and nothing else the page names.
help=$("$ZENTAVO" --help | long_options)
[ "$(wc -l <<<"$help")" -ge 9 ] || fail "zentavo --help lists too few options: $help"
same_options "zentavo(1) OPTIONS" "$help" "$(section "$WORK/zentavo.txt" '.SH OPTIONS' | long_options)"
same_options "options anywhere in zentavo(1)" "$help" "$(long_options <"$WORK/zentavo.txt")"
# The environment and the log that the program reads and writes.
for name in CUPS_SERVER ZENTAVO_CUPS_TIMEOUT XDG_STATE_HOME; do
  section "$WORK/zentavo.txt" '.SH ENVIRONMENT' | grep -qx "\.B $name" || fail "zentavo(1) ENVIRONMENT lacks $name"
done
section "$WORK/zentavo.txt" '.SH FILES' | grep -q 'zentavo/zentavo.log' || fail "zentavo(1) FILES lacks the log"
for heading in '.SH "REQUEST FORMAT"' '.SH "EXIT STATUS"' '.SH EXAMPLES'; do
  grep -qxF "$heading" "$WORK/zentavo.txt" || fail "zentavo(1) has no $heading"
done

# zreport: one section per subcommand, each with that subcommand's options.
overview=$("$ZREPORT" --help)
commands=$(sed -n 's/^  \([a-z]\+\) .*/\1/p' <<<"$overview" | sort)
[ "$(wc -l <<<"$commands")" -ge 9 ] || fail "zreport --help lists too few subcommands: $commands"
sections=$(sed -n 's/^\.SS "zreport \([a-z]*\)"$/\1/p' "$WORK/zreport.txt" | sort)
expect_eq "$sections" "$commands" "zreport(1) has a section for each subcommand, and only those"
every_help=$(all_options <<<"$overview")
while read -r command; do
  help=$("$ZREPORT" "$command" --help | all_options)
  every_help+=$'\n'"$help"
  same_options "zreport(1) section $command" "$help" \
    "$(section "$WORK/zreport.txt" ".SS \"zreport $command\"" | all_options)"
done <<<"$commands"
same_options "zreport(1) OPTIONS" "$(all_options <<<"$overview")" \
  "$(section "$WORK/zreport.txt" '.SH OPTIONS' | all_options)"
only_man=$(comm -13 <(sort -u <<<"$every_help") <(all_options <"$WORK/zreport.txt") | tr '\n' ' ')
expect_eq "$only_man" "" "options zreport(1) names that no --help has"

# Rendered as groff and man render them: no warning at all, for the
# typesetter and for the terminal, and the version of the programs.
version=$("$ZENTAVO" --version | cut -d' ' -f2)
for page in zentavo zreport; do
  for device in ps utf8; do
    warnings=$(groff -man -ww -z -T"$device" "$pages/$page.1" 2>&1)
    expect_eq "$warnings" "" "groff -man -ww -T$device on $page.1"
  done
  MANWIDTH=80 man --warnings -l "$pages/$page.1" >"$WORK/$page.rendered" 2>"$WORK/$page.warnings"
  expect_eq "$(cat "$WORK/$page.warnings")" "" "man -l $page.1"
  grep -q "^NAME" "$WORK/$page.rendered" || fail "man -l $page.1 rendered no NAME"
  grep -q "Zentavo $version" "$WORK/$page.rendered" || fail "$page(1) is not of version $version"
done
echo "man pages: ok"
