# A clinic's shared print server: a CUPS server on a loopback port, and a
# workstation whose own cupsd forwards its label queue to it over IPP, as the
# README sets them up. Labels reach the server's queue both ways with their
# job names and media; the printer-name rule works on the server's queue
# list; a server that is down, refuses, or stops answering in the middle of a
# run gives exit 1 with a message naming it, and every label is accounted
# for. (A server that takes the connection and never answers at all is in
# print_server_failures.sh, on a socket and on a loopback port.)
source "$(dirname "$0")/lib/common.sh"
command -v cupsd >/dev/null || skip "cupsd is not installed"
command -v pdftotext >/dev/null || skip "pdftotext is not installed"
server="$WORK/server"
station="$WORK/station"
refuser_pid=""
cleanup() {
  [ -f "$server/cupsd.pid.bg" ] && kill -CONT "$(cat "$server/cupsd.pid.bg")" 2>/dev/null || true
  "$SOURCE_DIR/tests/cups/stop.sh" "$server" >/dev/null
  "$SOURCE_DIR/tests/cups/stop.sh" "$station" >/dev/null
  [ -n "$refuser_pid" ] && kill "$refuser_pid" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
# The spoolers' helpers run as lp and must reach the spools inside $WORK.
chmod 755 "$WORK"
"$SOURCE_DIR/tests/cups/start.sh" "$server" tcp >/dev/null
"$SOURCE_DIR/tests/cups/start.sh" "$station" >/dev/null
at="127.0.0.1:$(cat "$server/port")"
quiet() { "$@" 2>&1 | { grep -v deprecated || true; }; }

# server_jobs: the server's jobs, one a line: id, queue, title, format.
server_jobs() { CUPS_SERVER=$at "$CUPSJOBS"; }
# server_attribute ID NAME: that attribute of the server's job ID.
server_attribute() { CUPS_SERVER=$at "$CUPSJOBS" "$1" | sed -n "s/^$2=//p"; }
# await_server_jobs N: waits (at most 60 s) until the server has N jobs.
await_server_jobs() {
  for _ in $(seq 1 600); do
    [ "$(server_jobs | wc -l)" -ge "$1" ] && return 0
    sleep 0.1
  done
  fail "the server has $(server_jobs | wc -l) jobs, not $1: $(server_jobs)"
}
# label_text ID: the text of the server's document of job ID.
label_text() { pdftotext "$(printf '%s/spool/d%05d-001' "$server" "$1")" - | tr -s ' \n' '  '; }

request='|1|LAB|FIRMA|AD|TARIH|P1|X|01.01.2000|E|T1|Hemogram|1001|T2|Glukoz|1002|'

# Directly on the server: CUPS_SERVER=127.0.0.1:PORT. The automatic job's
# "Pelmora Korvane" is the server's queue Pelmora_Korvane.
export CUPS_SERVER=$at
run_zentavo 0 "$request"
expect_eq "$(server_jobs | cut -f2-4)" $'Pelmora_Korvane\tT1_1001\tapplication/pdf\nPelmora_Korvane\tT2_1002\tapplication/pdf' \
  "the labels on the server's queue, named after test and barcode"
# The label is 50 x 30 mm; a custom size travels under its PWG name.
expect_eq "$(server_attribute 1 media)" "custom_50x30mm_50x30mm" "the direct job's media"
[[ "$(label_text 2)" == *"1002 / P1"* ]] || fail "the server's document is not the second label: $(label_text 2)"

# Through the workstation: its label queue forwards to the server's over
# IPP, made as the README says (driverless, against the server's queue).
lpadmin -h "$station/cups.sock" -x Pelmora_Korvane
quiet lpadmin -h "$station/cups.sock" -p Pelmora_Korvane -D "Pelmora Korvane" -E \
  -v "ipp://$at/printers/Pelmora_Korvane" -m everywhere
export CUPS_SERVER="$station/cups.sock"
run_zentavo 0 "$request"
await_server_jobs 4
expect_eq "$(server_jobs | sed -n '3,4p' | cut -f2-4)" \
  $'Pelmora_Korvane\tT1_1001\tapplication/pdf\nPelmora_Korvane\tT2_1002\tapplication/pdf' \
  "the forwarded labels on the server's queue"
for id in 3 4; do
  expect_eq "$(server_attribute "$id" job-name)" "$(server_attribute $((id - 2)) job-name)" "job $id's name forwarded"
  expect_eq "$(server_attribute "$id" media)" "custom_50x30mm_50x30mm" "job $id's media forwarded"
  # The workstation passes the document on as zentavo made it.
  cmp -s "$(printf '%s/spool/d%05d-001' "$station" $((id - 2)))" "$(printf '%s/spool/d%05d-001' "$server" "$id")" ||
    fail "the server's document of job $id is not the one the workstation took"
done

# The printer-name rule on the server's queue list. Each row prints one
# label directly on the server; the job must land on the queue named.
export CUPS_SERVER=$at
# job     field 2 (printer)          queue            why
while IFS='	' read -r job printer queue why; do
  before=$(server_jobs | wc -l)
  if [ "$job" = auto ]; then
    run_zentavo 0 '|1|LAB|F|AD|T|P1|X|B|E|T9|t|9009|'
  else
    run_zentavo 0 --job "$job" "\$x\$$printer\$M1\$M2\$M3\$M4\$42\$M8\$"
  fi
  expect_eq "$(server_jobs | wc -l)" "$((before + 1))" "$why: one job"
  expect_eq "$(server_jobs | tail -n 1 | cut -f2)" "$queue" "$why"
done <<ROWS
lab	zebrazpl	ZebraZPL	a queue's name in another case
lab	Zebra ZPL label printer	ZebraZPL	a queue's description
result	Office printer	Office	a queue's description, the result label
lab	Pelmora Korvane	Pelmora_Korvane	blanks for the underscores of the name
auto	-	Pelmora_Korvane	the automatic job: the queue named Pelmora_Korvane
ROWS
# A server whose label queue has another name and says "Pelmora Korvane" in
# its description (in any case).
lpadmin -h "$at" -x Pelmora_Korvane
quiet lpadmin -h "$at" -p Etiket -D "pelmora KORVANE" -v file:///dev/null -P "$SOURCE_DIR/tests/cups/label203.ppd" -E
run_zentavo 0 '|1|LAB|F|AD|T|P1|X|B|E|T9|t|9010|'
expect_eq "$(server_jobs | tail -n 1 | cut -f2-3)" $'Etiket\tT9_9010' "the queue described \"pelmora KORVANE\""
lpadmin -h "$at" -x Etiket
quiet lpadmin -h "$at" -p Pelmora_Korvane -D "Pelmora Korvane" -v file:///dev/null \
  -P "$SOURCE_DIR/tests/cups/label203.ppd" -E

# Failures, each within its bound, each message naming the server.
export ZENTAVO_CUPS_TIMEOUT=3
# expect_failure LIMIT MESSAGE WHAT: the last request against CUPS_SERVER
# ends with exit 1 within LIMIT seconds, each label reported with MESSAGE.
expect_failure() {
  local started rc=0 elapsed
  started=$(date +%s%N)
  timeout $(($1 + 30)) "$ZENTAVO" "$request" >/dev/null 2>"$WORK/.stderr" || rc=$?
  elapsed=$((($(date +%s%N) - started) / 1000000))
  ERR=$(cat "$WORK/.stderr")
  expect_eq "$rc" "1" "$3: exit status ($ERR)"
  [ "$elapsed" -le $(($1 * 1000)) ] || fail "$3 took $elapsed ms"
  expect_eq "$(grep -c "^zentavo: The label T[12]_100[12] was not printed: $2" <<<"$ERR")" "2" "$3: $ERR"
}
# Down: nothing listens on its port any more.
down=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
CUPS_SERVER="127.0.0.1:$down" expect_failure 5 "Cannot reach the print server 127.0.0.1:$down: Connection refused" \
  "a server that is down"
# Refuses: it answers every request with 403 Forbidden. No "no printers".
python3 - "$WORK/refuser.port" <<'PY' &
import os, socket, sys, threading
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(16)
with open(sys.argv[1] + ".tmp", "w") as f: f.write(str(s.getsockname()[1]))
os.rename(sys.argv[1] + ".tmp", sys.argv[1])
def forbid(c):
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = c.recv(65536)
        if not chunk: return c.close()
        data += chunk
    c.sendall(b"HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
    c.close()
while True:
    threading.Thread(target=forbid, args=(s.accept()[0],), daemon=True).start()
PY
refuser_pid=$!
for _ in $(seq 1 100); do [ -f "$WORK/refuser.port" ] && break; sleep 0.05; done
refuser="127.0.0.1:$(cat "$WORK/refuser.port")"
CUPS_SERVER=$refuser expect_failure 5 "The print server $refuser refused the request: Forbidden" "a refusing server"
rc=0
CUPS_SERVER=$refuser "$ZENTAVO" --list-printers >/dev/null 2>"$WORK/.stderr" || rc=$?
expect_eq "$rc:$(cat "$WORK/.stderr")" "1:zentavo: The print server $refuser refused the request: Forbidden" \
  "--list-printers of a refusing server"
# A queue of the server that takes no jobs.
cupsreject -h "$at" Pelmora_Korvane
expect_failure 5 "Printer Pelmora_Korvane on the print server $at refused the job: " "a queue that refuses jobs"
cupsaccept -h "$at" Pelmora_Korvane

# The server stops answering (SIGSTOP) after 10 labels of a run of 51, on
# its loopback port: exit 1 within 30 s, every label either on the server or
# reported with the server's name (only the one whose answer was on its way
# may be both).
request51='|1|L|F|P|D|PR|X|B|S|'
labels51=""
for i in $(seq 1 51); do
  request51+="T$i|t|$((1000 + i))|"
  labels51+="T${i}_$((1000 + i))"$'\n'
done
labels51=$(sort <<<"${labels51%$'\n'}")
documents() { find "$server/spool" -maxdepth 1 -name 'd*-001' | wc -l; }
first=$(documents)
last_job=$(server_jobs | tail -n 1 | cut -f1)
started=$(date +%s)
rc=0
timeout 90 "$ZENTAVO" "$request51" >/dev/null 2>"$WORK/stopped.err" &
zentavo_pid=$!
while [ "$(documents)" -lt $((first + 10)) ]; do
  kill -0 "$zentavo_pid" 2>/dev/null || fail "zentavo ended before 10 labels reached the server"
  sleep 0.01
done
cupsd_pid=$(cat "$server/cupsd.pid.bg")
kill -STOP "$cupsd_pid"
# The signal is sent, not yet taken: count only once the server stands still.
until [ "$(awk '{ print $3 }' "/proc/$cupsd_pid/stat")" = "T" ]; do sleep 0.001; done
wait "$zentavo_pid" || rc=$?
elapsed=$(($(date +%s) - started))
kill -CONT "$cupsd_pid"
# A document taken just before the stop may still be on its way into the
# spool: count once the server runs again and has settled.
lpstat -h "$at" -r >/dev/null 2>&1 || true
sleep 1
ERR=$(cat "$WORK/stopped.err")
expect_eq "$rc" "1" "exit status of the run whose server stopped"
[ "$elapsed" -le 30 ] || fail "the run whose server stopped took $elapsed s"
# The labels the server took: this run's jobs whose document is in its spool.
accepted=$(server_jobs | while IFS='	' read -r id _ title _; do
  [ "$id" -gt "$last_job" ] && [ -f "$(printf '%s/spool/d%05d-001' "$server" "$id")" ] && echo "$title"
done | sort)
failed=$(sed -n 's/^zentavo: The label \([^ ]*\) was not printed: .*/\1/p' <<<"$ERR" | sort)
[ -n "$failed" ] || fail "no label reported after the server stopped: $ERR"
missing=$(comm -13 <(sort -u <<<"$accepted"$'\n'"$failed") <(echo "$labels51") | tr '\n' ' ')
expect_eq "$missing" "" "labels neither on the server nor reported (stderr: $ERR)"
both=$(comm -12 <(echo "$accepted") <(echo "$failed") | wc -l)
[ "$both" -le 1 ] || fail "$both labels both on the server and reported failed"
expect_eq "$(($(wc -l <<<"$accepted") + $(wc -l <<<"$failed")))" "$((51 + both))" "accepted + failed"
expect_eq "$(grep -c "was not printed: The print server $at did not answer within 3 s" <<<"$ERR")" \
  "$(wc -l <<<"$failed")" "every failure names the server that stopped: $ERR"

# Through the workstation, a server that stops is the workstation's to wait
# for: it takes the labels (exit 0) and hands every one on once the server
# answers again.
before=$(server_jobs | wc -l)
kill -STOP "$cupsd_pid"
export CUPS_SERVER="$station/cups.sock"
run_zentavo 0 "$request"
kill -CONT "$cupsd_pid"
await_server_jobs $((before + 2))
expect_eq "$(server_jobs | tail -n 2 | cut -f2-3)" $'Pelmora_Korvane\tT1_1001\nPelmora_Korvane\tT2_1002' \
  "the labels the workstation kept while the server stood still"
echo "shared print server: ok"
