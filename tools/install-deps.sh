#!/usr/bin/env bash
# Installs the Debian packages Marovel needs, when any is missing: with
# --program only what building and running the program takes (a workstation
# on a database server needs no server of its own, nor the test tools);
# with --package that and what making and checking the Debian package
# takes; without either, everything the tests need too.
set -euo pipefail

program=(build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev libqt6sql6-sqlite qt6-translations-l10n libsqlite3-dev libsodium-dev libpq-dev
  fonts-wqy-microhei fonts-arphic-uming fonts-arphic-ukai mdbtools)
# dpkg-shlibdeps (dpkg-dev) turns the binary's libraries into Depends, and
# CPack finds the binary to give it with `file`; tools/test-package.sh
# checks the package with lintian and desktop-file-validate, then installs
# it in a root that debootstrap makes.
package=(dpkg-dev file lintian desktop-file-utils debootstrap)
tests=(libgtest-dev libgmock-dev poppler-utils xvfb xauth postgresql postgresql-contrib)

case "${1:-}" in
  --program) packages=("${program[@]}") ;;
  --package) packages=("${program[@]}" "${package[@]}") ;;
  "") packages=("${program[@]}" "${tests[@]}") ;;
  *) echo "usage: $0 [--program|--package]" >&2; exit 2 ;;
esac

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
