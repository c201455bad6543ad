#!/usr/bin/env bash
# Installs the Debian packages the build, the demo and the tests need.
# Idempotent and quiet when everything is already there.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql libgl-dev
  libsqlite3-dev sqlite3 libpq-dev
  postgresql
  cups cups-client printer-driver-cups-pdf
  qt6-translations-l10n
  fonts-liberation fontconfig poppler-utils
  libqpdf-dev qpdf libxlsxwriter-dev zlib1g-dev libpng-dev
  libharfbuzz-dev fonts-urw-base35
  qt6-httpserver-dev qt6-websockets-dev libsodium-dev
  valgrind
  pgbouncer
  xvfb openbox x11-utils xdotool
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
