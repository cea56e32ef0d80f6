#!/usr/bin/env bash
# Installs the Debian packages Marovel needs to build, run and test, when any
# is missing.
set -euo pipefail

packages=(build-essential cmake ninja-build ccache pkg-config libgtest-dev libgmock-dev
  qt6-base-dev libqt6sql6-sqlite qt6-translations-l10n libsqlite3-dev libsodium-dev
  fonts-wqy-microhei fonts-arphic-uming fonts-arphic-ukai poppler-utils mdbtools
  postgresql postgresql-contrib libqt6sql6-psql libpq-dev xvfb xauth)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=300 install -y \
    --no-install-recommends "${missing[@]}"
fi
