#!/usr/bin/env bash
# Labels through a real spooler and CUPS's own Zebra ZPL driver, raster and
# PDF in the same run: from starting zentavo on a request until the last of
# its jobs is completed in a private cupsd (the driver has written the device
# file), for 1 and 51 labels. Prints both times and their ratio.
# usage: bench/raster_spooler.sh [BUILD_DIR] [RUNS]   (RUNS for one label; 51 labels run once)
set -euo pipefail
build=${1:-build}
runs=${2:-5}
here=$(cd "$(dirname "$0")" && pwd)
zentavo="$build/zentavo"
[ -x "$zentavo" ] || { echo "build first: ninja -C $build zentavo" >&2; exit 1; }
[ -x /usr/lib/cups/filter/rastertolabel ] || { echo "CUPS's label drivers are not installed (package cups)" >&2; exit 1; }
work=$(mktemp -d)
cups="$work/cups"
trap '"$here/../tests/cups/stop.sh" "$cups" >/dev/null; rm -rf "$work"' EXIT
chmod 755 "$work"
export XDG_STATE_HOME="$work/state"
unset DISPLAY WAYLAND_DISPLAY
"$here/../tests/cups/start.sh" "$cups" >/dev/null
export CUPS_SERVER="$cups/cups.sock"
# The automatic job's queue is a Zebra ZPL printer here.
lpadmin -h "$CUPS_SERVER" -p Pelmora_Korvane -v "file://$cups/devices/label" -m drv:///sample.drv/zebra.ppd -E \
  2>/dev/null

one='|1|ZIVERO+LAB|%C3%87A%C4%9ERI+%C4%B0%C5%9E|AY%C5%9EE+%C3%96ZT%C3%9CRK|09.12.2026|P1024|X|01.01.1980|Kad%C4%B1n|T1|Hemogram|1234567890|'
many='|1|ZIVERO+LAB|%C3%87A%C4%9ERI+%C4%B0%C5%9E|AY%C5%9EE+%C3%96ZT%C3%9CRK|09.12.2026|P1024|X|01.01.1980|Kad%C4%B1n|'
for i in $(seq 1 51); do many+="T$i|Test+$i|$((1234567000 + i))|"; done

# Microseconds from starting zentavo until the queue has no job left.
spooled_us() {
  local t0 t1
  t0=$(date +%s%N)
  "$zentavo" "$@" >/dev/null 2>&1 || { echo "failed: zentavo $*" >&2; exit 1; }
  while [ -n "$(lpstat -h "$CUPS_SERVER" -o Pelmora_Korvane 2>/dev/null)" ]; do sleep 0.01; done
  t1=$(date +%s%N)
  echo $(((t1 - t0) / 1000))
}
median_us() {
  local n=$1 times=()
  shift
  for _ in $(seq 1 "$n"); do times+=("$(spooled_us "$@")"); done
  printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
}

spooled_us "$one" >/dev/null  # the spooler's first job warms its caches
raster1=$(median_us "$runs" "$one")
pdf1=$(median_us "$runs" --print-format pdf "$one")
raster51=$(median_us 1 "$many")
pdf51=$(median_us 1 --print-format pdf "$many")
ratio() { awk -v a="$1" -v b="$2" 'BEGIN{printf "%.2f", a/b}'; }
printf 'spooled through CUPS Zebra ZPL, request to last job completed:\n'
printf '  1 label:    raster %9d us   PDF %9d us   PDF/raster %s\n' "$raster1" "$pdf1" "$(ratio "$pdf1" "$raster1")"
printf '  51 labels:  raster %9d us   PDF %9d us   PDF/raster %s\n' "$raster51" "$pdf51" "$(ratio "$pdf51" "$raster51")"
