# zentavo's command line: help, version, usage errors and their exit statuses.
source "$(dirname "$0")/lib/common.sh"

run_zentavo 0 --help
[[ "$OUT" == usage:* ]] || fail "--help prints the usage"
# --version: the project's version from CMakeLists.txt and, built from git,
# the commit the build was made from (not that of the last configure).
version=$(sed -n 's/^project(zentavo VERSION \([0-9.]*\).*/\1/p' "$SOURCE_DIR/CMakeLists.txt")
[ -n "$version" ] || fail "no project version in CMakeLists.txt"
expected="$version"
if [ -e "$SOURCE_DIR/.git" ] && command -v git >/dev/null; then
  commit=$(git -C "$SOURCE_DIR" rev-parse HEAD)
  expected="$version (git ${commit:0:12}"
fi
for program in "$ZENTAVO" "$ZREPORT"; do
  said=$("$program" --version)
  name=$(basename "$program")
  case "$said" in
    "$name $expected" | "$name $expected)" | "$name $expected-modified)") ;;
    *) fail "$name --version says \"$said\", expected \"$name $expected\" (and the commit's end)" ;;
  esac
done

# status  arguments (tab separated)       why
while IFS='	' read -r status args why; do
  read -r -a argv <<<"$args"
  run_zentavo "$status" "${argv[@]}"
  [ "$status" = 0 ] || [ -n "$ERR" ] || fail "$why: no message on stderr"
done <<'ROWS'
2	|2| --explain	an option after the request
2	--bogus |1|	unknown option
2	--format gif --output x |1|	unknown format
2	--dpi 0 --output x |1|	resolution out of range
2	--dpi 300 |1|	--dpi without --output
2	--job print |1|	unknown job
2	--output	option without its value
2	|2|	no display and no job
2		no request, no display, no job
0	|1|	an automatic request without tests prints nothing
0	--explain -- --looks-like-an-option	after -- a word is the request, not an option
ROWS
echo "usage: ok"
