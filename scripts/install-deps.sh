#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing quillpost need.
# Idempotent: installs only what is missing, so a second run is quick and quiet.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-multimedia-dev
  qt6-image-formats-plugins libgl-dev
  libgif-dev libsodium-dev mdbtools-dev
  fonts-liberation2
  libgtest-dev
  perl
  lighttpd python3 python3-pyftpdlib vsftpd lighttpd-mod-openssl openssl curl
  xvfb xauth poppler-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
