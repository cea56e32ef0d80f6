#!/usr/bin/env bash
# Checks the Debian package with Debian's own checker, failing on any tag
# lintian shows (its informational and pedantic ones too), and its menu
# entry with desktop-file-validate, failing on anything it says; then
# installs it in a bare Debian 12 root, as a workstation without a compiler
# gets it (`apt-get install ./marovel_<version>_amd64.deb`), starts Marovel
# there offscreen on an empty data folder until its login window shows, and
# checks that no compiler or development package came with it. Takes the
# .deb given, or makes one (tools/make-package.sh). Needs root (sudo
# otherwise) and this machine's Debian mirror; it takes minutes, and the
# package is a hardened build of its own, so it is not part of the tests.
set -euo pipefail
cd "$(dirname "$0")/.."

case $# in
  0) bash tools/make-package.sh
     deb=$(ls "$PWD"/build-package/marovel_*_amd64.deb) ;;
  1) deb=$(realpath "$1") ;;
  *) echo "usage: $0 [marovel_<version>_amd64.deb]" >&2; exit 2 ;;
esac
[ -f "$deb" ] || { echo "no package: $deb" >&2; exit 2; }
if [ "$(id -u)" -ne 0 ]; then
  exec sudo bash "$0" "$deb"
fi

fail() { echo "FAIL: $*" >&2; exit 1; }

# "URI suite" for every source apt reads here, in either format.
apt_sources() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk '$1 == "deb" { i = 2; if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ } print $i, $(i + 1) }' "$f"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'function flush(   n, m, a, b, u, s) {
           if (types ~ /(^| )deb( |$)/ && enabled != "no") {
             n = split(uris, u, " "); m = split(suites, s, " ")
             for (a = 1; a <= n; a++) for (b = 1; b <= m; b++) print u[a], s[b]
           }
           types = uris = suites = enabled = ""
         }
         /^[ \t]*#/ { next }
         /^[ \t]*$/ { flush(); next }
         tolower($1) == "types:" { sub(/^[^:]*:[ \t]*/, ""); types = $0 }
         tolower($1) == "uris:" { sub(/^[^:]*:[ \t]*/, ""); uris = $0 }
         tolower($1) == "suites:" { sub(/^[^:]*:[ \t]*/, ""); suites = $0 }
         tolower($1) == "enabled:" { sub(/^[^:]*:[ \t]*/, ""); enabled = tolower($0) }
         END { flush() }' "$f"
  done
}
mirror=$(apt_sources | awk '$2 == "bookworm" { print $1; exit }')
[ -n "$mirror" ] || mirror=http://deb.debian.org/debian

bash tools/install-deps.sh --package

# The program, and what a workstation's menu and `man Marovel` show of it.
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $NF }' | LC_ALL=C sort)
expected="./usr/bin/Marovel
./usr/share/applications/marovel.desktop
./usr/share/doc/marovel/changelog.gz
./usr/share/doc/marovel/copyright
./usr/share/icons/hicolor/scalable/apps/marovel.svg
./usr/share/man/man1/Marovel.1.gz"
[ "$files" = "$expected" ] || fail "the package holds other files than expected:
$files"

echo "== lintian"
lintian --pedantic --display-info --display-experimental --fail-on error,warning,info,pedantic,experimental "$deb" \
  || fail "lintian"
echo "== desktop-file-validate"
unpacked=$(mktemp -d /tmp/marovel-deb.XXXXXX)
dpkg-deb -x "$deb" "$unpacked"
said=$(desktop-file-validate "$unpacked/usr/share/applications/marovel.desktop" 2>&1) || said+=" (failed)"
rm -rf "$unpacked"
[ -z "$said" ] || fail "desktop-file-validate: $said"

root=$(mktemp -d /tmp/marovel-root.XXXXXX)
cleanup() {
  # Whatever is mounted inside (debootstrap's own mounts too, if it was
  # stopped), deepest first; the root is removed only once nothing is left
  # mounted in it.
  findmnt -rn -o TARGET | grep "^$root/" | sort -r | while read -r m; do umount "$m" || umount -l "$m"; done
  if findmnt -rn -o TARGET | grep -q "^$root/"; then
    echo "still mounted, left in place: $root" >&2
  else
    rm -rf --one-file-system "$root"
  fi
}
trap cleanup EXIT

start=$SECONDS
echo "== debootstrap --variant=minbase bookworm from $mirror"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.log" 2>&1 \
  || { tail -n 20 "$root.log" >&2; rm -f "$root.log"; fail "debootstrap"; }
rm -f "$root.log"
bootstrapped=$((SECONDS - start))

# The same suites as here (updates and security too), so the libraries are
# the versions the program was built against.
apt_sources | awk '$2 ~ /^bookworm(-updates|-security)?$/ { print "deb " $1 " " $2 " main" }' | sort -u \
  >"$root/etc/apt/sources.list"
[ -s "$root/etc/apt/sources.list" ] || echo "deb $mirror bookworm main" >"$root/etc/apt/sources.list"
# No service is started from inside the root.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod +x "$root/usr/sbin/policy-rc.d"
mount -t proc proc "$root/proc"
mount -t sysfs sysfs "$root/sys"
mount --bind /dev "$root/dev"

in_root() {
  chroot "$root" env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
    LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
}

name=$(basename "$deb")
cp "$deb" "$root/root/$name"
in_root dpkg-query -W -f='${Package}\n' | sort >"$root/root/before"
start=$SECONDS
echo "== apt-get install ./$name"
in_root sh -c "cd /root && apt-get update -qq && apt-get install -y ./$name" \
  || fail "apt-get install ./$name"
installed=$((SECONDS - start))
in_root dpkg-query -W -f='${Package}\n' | sort >"$root/root/after"
added=$(comm -13 "$root/root/before" "$root/root/after")

echo "== Marovel to its login window"
# By name: gcc-12-base, which libgcc-s1 needs, is in every root and no compiler.
devel=$(in_root dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' \
  | awk '$1 == "ii" && $2 ~ /^(gcc|g\+\+|cpp|clang|cmake|make|build-essential)(-[0-9.]+)?$|-dev$/ { print $2 }')
[ -z "$devel" ] || fail "a compiler or development package was installed: $devel"
[ "$(in_root sh -c 'command -v Marovel')" = /usr/bin/Marovel ] || fail "Marovel is not on PATH"
mkdir "$root/root/marovel-home"
start=$SECONDS
rc=0
timeout 120 chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
  QT_QPA_PLATFORM=offscreen MAROVEL_EXIT_AT_LOGIN=1 MAROVEL_HOME=/root/marovel-home Marovel || rc=$?
started=$((SECONDS - start))
# A database error shows a message box that waits, so the timeout ends it.
[ "$rc" -eq 0 ] || fail "Marovel did not end at its login window (exit $rc)"
# The empty folder got its database before the login window showed.
[ -s "$root/root/marovel-home/Marovel.db" ] || fail "Marovel made no Marovel.db in its data folder"

echo "== installed in the bare root ($(wc -l <<<"$added") packages):"
echo "$added" | paste -sd' ' | fold -s -w 100
echo "OK: $name installed and Marovel reached its login window"
echo "times: debootstrap ${bootstrapped}s, apt-get install ${installed}s, start to login ${started}s"
