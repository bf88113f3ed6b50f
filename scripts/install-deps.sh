#!/usr/bin/env bash
# Installs the Debian packages that quillpost needs. Idempotent: installs only
# what is missing, so a second run is quick and quiet.
#
#   install-deps.sh          what building and running the program needs
#   install-deps.sh --test   that, and what the tests need (GoogleTest, Perl,
#                            the web and FTP servers they start on 127.0.0.1,
#                            Xvfb, poppler, ImageMagick for test pictures,
#                            clang with libFuzzer for the fuzz targets)
#
# It needs root for apt-get: run as root, or as a user who may use sudo. It
# says first what it is going to install and why sudo asks for a password. A
# user who may not use sudo (no sudo at all, not in the sudoers file, or the
# password refused) is told in one sentence what to run as root, and nothing
# has been changed on the machine by then.
#
# Server packages that this script installs itself never start or stay
# enabled as system services: the tests start their own server processes.
# A server package that was installed before is left as it was.
set -euo pipefail

PROGRAM_PACKAGES=(
  build-essential make cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-multimedia-dev
  qt6-image-formats-plugins libgl-dev
  libgif-dev libsodium-dev
  fonts-liberation2 fonts-dejavu-core fontconfig
  qt6-translations-l10n
  xdg-utils ca-certificates
)

TEST_PACKAGES=(
  libgtest-dev
  perl
  lighttpd python3 python3-pyftpdlib python3-openssl vsftpd pure-ftpd-common lighttpd-mod-openssl openssl curl
  apache2
  xvfb xauth poppler-utils xdotool libx11-dev
  imagemagick chromium sqlite3
  clang libclang-rt-14-dev
)

# Packages that bring a system service with them, and their units.
declare -A SERVICE_OF=(
  [apache2]="apache2 apache-htcacheclean"
  [lighttpd]=lighttpd
  [vsftpd]=vsftpd
)

POLICY_RC_D="${QP_POLICY_RC_D:-/usr/sbin/policy-rc.d}"

# pure-ftpd: Debian's package conflicts with vsftpd's (each is the system's
# one "ftp-server"), and the tests need both. Its server program is taken
# from the package without installing it, into a folder of the tests' own
# (pure-ftpd-common, installed, brings its PAM settings): no service comes
# with it, and vsftpd stays.
TEST_TOOLS="${QP_TEST_TOOLS:-/usr/local/lib/quillpost-tests}"

wanted=("${PROGRAM_PACKAGES[@]}")
case "${1:-}" in
  "") ;;
  --test) wanted+=("${TEST_PACKAGES[@]}") ;;
  *) echo "usage: $0 [--test]" >&2; exit 2 ;;
esac

missing=()
for p in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

need_pure_ftpd=""
if [ "${1:-}" = --test ] && [ ! -x "$TEST_TOOLS/pure-ftpd" ]; then
  need_pure_ftpd=1
fi

if [ ${#missing[@]} -eq 0 ] && [ -z "$need_pure_ftpd" ]; then
  exit 0
fi

run_as_root_instead() {
  echo "quillpost needs Debian packages that only root can install: run \"bash $(cd "$(dirname "$0")" && pwd)/$(basename "$0")${1:+ $1}\" as root (for example after \"su -\"), then this command again." >&2
  exit 1
}

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    run_as_root_instead "$@"
  fi
  SUDO="sudo"
fi

fetch_pure_ftpd() {
  local tmp status=0
  tmp="$(mktemp -d)"
  chmod 755 "$tmp" # apt's download user writes into it
  ( cd "$tmp" && $SUDO apt-get download -qq pure-ftpd ) \
    && dpkg-deb -x "$(ls "$tmp"/pure-ftpd_*.deb)" "$tmp/x" \
    && $SUDO install -D -m 755 "$tmp/x/usr/sbin/pure-ftpd" "$TEST_TOOLS/pure-ftpd" || status=$?
  rm -rf "$tmp"
  return $status
}

# Asked once, before anything is changed: a user whom sudo refuses (not in
# the sudoers file, or the password wrong three times) gets the sentence
# above and leaves the machine as it was.
ask_sudo_first() {
  [ -n "$SUDO" ] || return 0
  echo "apt-get needs root for this: sudo runs it and may ask for the password of $(id -un 2>/dev/null || echo "this user")."
  if ! sudo -v; then
    run_as_root_instead "$@"
  fi
}

if [ ${#missing[@]} -eq 0 ]; then
  # Only the tests' pure-ftpd server program is missing.
  echo "Installing: pure-ftpd (its server program only, for the tests)"
  ask_sudo_first "$@"
  fetch_pure_ftpd
  exit $?
fi

echo "Installing: ${missing[*]}"
ask_sudo_first "$@"

new_services=()
for p in "${missing[@]}"; do
  if [ -n "${SERVICE_OF[$p]:-}" ]; then read -r -a units <<< "${SERVICE_OF[$p]}"; new_services+=("${units[@]}"); fi
done

# While the servers install, invoke-rc.d may start nothing (the Debian way:
# a policy-rc.d that answers 101). A policy the machine had is put back after.
saved_policy=""
restore_policy() {
  if [ -n "$saved_policy" ]; then
    $SUDO mv -f "$saved_policy" "$POLICY_RC_D"
  else
    $SUDO rm -f "$POLICY_RC_D"
  fi
}
if [ ${#new_services[@]} -gt 0 ]; then
  if [ -e "$POLICY_RC_D" ]; then
    saved_policy="$(mktemp)"
    $SUDO cp -p "$POLICY_RC_D" "$saved_policy"
  fi
  # Put back (or removed) however the rest ends, even half written.
  trap restore_policy EXIT
  printf '#!/bin/sh\n# quillpost: no service starts while its packages install.\nexit 101\n' \
    | $SUDO tee "$POLICY_RC_D" >/dev/null
  $SUDO chmod 755 "$POLICY_RC_D"
fi

export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

# The services we brought stay off: disabled for systemd and for SysV init.
for s in "${new_services[@]}"; do
  if command -v systemctl >/dev/null 2>&1; then
    $SUDO systemctl disable --now "$s" >/dev/null 2>&1 || $SUDO systemctl disable "$s" >/dev/null 2>&1 || true
  fi
  if command -v update-rc.d >/dev/null 2>&1 && [ -e "/etc/init.d/$s" ]; then
    $SUDO update-rc.d "$s" disable >/dev/null 2>&1 || true
  fi
done

if [ -n "$need_pure_ftpd" ]; then
  fetch_pure_ftpd
fi
