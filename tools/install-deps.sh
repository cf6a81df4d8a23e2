#!/usr/bin/env bash
# Installs the Debian packages Zentavo needs to build, run and test. Only
# apt-get; uses sudo when not root. Does nothing when all are present.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build ccache pkg-config
  libcairo2-dev libcups2-dev libgtk-3-dev libfontconfig-dev libfreetype-dev libjpeg62-turbo-dev
  fonts-liberation
  # data sources, and the private database server their tests start
  libsqlite3-dev sqlite3 libpq-dev postgresql
  libgtest-dev libgmock-dev libbenchmark-dev
  # fuzzing
  clang libclang-rt-14-dev
  # end-to-end tests: private spooler with real drivers (cups carries rastertolabel
  # and the sample label drivers, cups-filters and Ghostscript the PDF path,
  # cups-ipp-utils ippeveprinter as a driverless printer), output readers,
  # barcode oracles, the window
  cups-daemon cups-client cups cups-filters ghostscript cups-ipp-utils
  poppler-utils zbar-tools zint libzint-dev
  python3-zxing-cpp python3-pil
  xvfb dbus at-spi2-core python3 python3-pyatspi desktop-file-utils file
  # the Debian package and its checks: dpkg-shlibdeps reads its dependencies,
  # lintian, the AppStream validator, man and groff for the manual pages,
  # xdg-mime for a user's own zentavo: handler
  dpkg-dev lintian appstream groff-base man-db xdg-utils
  # script engine oracles: Free Pascal and node for the differential tests (g++ comes with
  # build-essential), Lua as the benchmark's peer
  fp-compiler nodejs lua5.4
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" = 0 ] || sudo=(sudo)
# Installing must not start (or enable) any of the machine's services, the
# machine's own cupsd above all: the tests start private ones. A policy that
# refuses every start holds while apt runs, and goes with it, unless the
# machine had one of its own.
policy=/usr/sbin/policy-rc.d
if [ ! -e "$policy" ]; then
  printf '#!/bin/sh\n# Placed by zentavo tools/install-deps.sh while it installs: no service starts.\nexit 101\n' |
    "${sudo[@]}" tee "$policy" >/dev/null
  "${sudo[@]}" chmod 755 "$policy"
  trap '"${sudo[@]}" rm -f "$policy"' EXIT
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
