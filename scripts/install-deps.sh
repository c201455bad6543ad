#!/usr/bin/env bash
# Installs the Debian packages the build and the demo need; with --tests also the test
# stack (servers, readers of the outputs, X server, package checker).
# Idempotent and quiet when everything is already there.
set -euo pipefail

# The module, the two programs, the demo database and its report.
BUILD=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libsqlite3-dev libpq-dev
  qt6-translations-l10n
  fonts-liberation fontconfig
  libqpdf-dev libxlsxwriter-dev zlib1g-dev libharfbuzz-dev libpng-dev
  qt6-httpserver-dev qt6-websockets-dev libsodium-dev
)

# What the tests start or read the outputs with (scripts/run-tests.sh, .ci/run).
TESTS=(
  postgresql pgbouncer
  cups cups-client printer-driver-cups-pdf
  poppler-utils qpdf unzip sqlite3 fonts-urw-base35
  valgrind
  xvfb openbox x11-utils xdotool
  lintian
  chromium nodejs
)

case "${1:-}" in
  "") PACKAGES=("${BUILD[@]}") ;;
  --tests) PACKAGES=("${BUILD[@]}" "${TESTS[@]}") ;;
  *) echo "uso: install-deps.sh [--tests]" >&2; exit 2 ;;
esac

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
# The board's browser test drives chromium from Node.js; npm comes with some builds of
# nodejs and as a package of its own with Debian's.
if [ "${1:-}" = --tests ] && ! command -v npm >/dev/null 2>&1; then
  missing+=(npm)
fi

[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
