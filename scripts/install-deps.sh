#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Quindaro need.
# Safe to run again: it does nothing when every package is already there.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6opengl6-dev
  qt6-serialport-dev qt6-charts-dev qt6-multimedia-dev
  libsqlite3-dev sqlite3 libcurl4-openssl-dev
  libgtest-dev libgmock-dev
  xvfb xauth xdotool libxml2-utils poppler-utils python3 python3-aiosmtpd
  fonts-dejavu-core fonts-urw-base35 fonts-liberation2 fontconfig
  qt6-translations-l10n libssl-dev
  libfreexl-dev libquazip1-qt6-dev mdbtools mdbtools-dev python3-xlrd
  postgresql libqt6sql6-psql libpq-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
