#!/usr/bin/env bash
# The test queues of the private cupsd: the label printer the automatic job
# asks for (203 dpi thermal, taking PDF), an office printer as the default
# destination, a raw queue that takes only raw bytes, and label printers with
# real drivers: CUPS's own Zebra ZPL and EPL2 drivers (rastertolabel), each
# writing into a device file DIR/devices/zpl and DIR/devices/epl, and, when
# IPP_URI is given, a driverless printer behind an IPP Everywhere queue.
set -euo pipefail
sock=${1:?usage: queues.sh SOCKET DIR [IPP_URI]}
dir=${2:?usage: queues.sh SOCKET DIR [IPP_URI]}
ipp_uri=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
quiet() { "$@" 2>&1 | grep -v deprecated || true; }
quiet lpadmin -h "$sock" -p Pelmora_Korvane -D "Pelmora Korvane" -v file:///dev/null -P "$here/label203.ppd" -E
quiet lpadmin -h "$sock" -p Office -D "Office printer" -v file:///dev/null -P "$here/office600.ppd" -E
lpadmin -h "$sock" -p RawLabels -D "Raw label printer" -v file:///dev/null -m raw -E 2>/dev/null
quiet lpadmin -h "$sock" -p ZebraZPL -D "Zebra ZPL label printer" -v "file://$dir/devices/zpl" \
  -m drv:///sample.drv/zebra.ppd -E
quiet lpadmin -h "$sock" -p ZebraEPL -D "Zebra EPL2 label printer" -v "file://$dir/devices/epl" \
  -m drv:///sample.drv/zebraep2.ppd -E
if [ -n "$ipp_uri" ]; then
  quiet lpadmin -h "$sock" -p Driverless -D "Driverless label printer" -v "$ipp_uri" -m everywhere -E
fi
lpadmin -h "$sock" -d Office
for queue in Pelmora_Korvane Office RawLabels ZebraZPL ZebraEPL ${ipp_uri:+Driverless}; do
  lpstat -h "$sock" -p "$queue" >/dev/null 2>&1 || { echo "queue $queue was not made" >&2; exit 1; }
done
