#!/usr/bin/env bash
# Runs tests against a throwaway PostgreSQL cluster: pg_virtualenv
# (postgresql-common) starts it, sets PGHOST, PGPORT, PGUSER, PGPASSWORD and
# PGDATABASE, runs the tests, and drops it. The tests find it through
# MAROVEL_DATABASE: every test's data folder gets a fresh database there.
# Extra arguments go to ctest (-R '.' runs the whole suite; without any,
# '^Server'). Works as root and as a user.
set -euo pipefail
cd "$(dirname "$0")/.."
missing=()
for p in postgresql postgresql-contrib; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ] || ! command -v pg_virtualenv >/dev/null; then
  echo "SKIPPED: the server tests need ${missing[*]:-pg_virtualenv} (tools/install-deps.sh installs them)" >&2
  exit 0
fi
export QT_QPA_PLATFORM=offscreen
export QT_LOGGING_RULES="qt.qpa.*=false"
[ $# -gt 0 ] || set -- -R '^Server'
# -t: a cluster in a folder of its own, so several runs at once never meet.
# A cluster thrown away after the run need not survive a power cut.
exec pg_virtualenv -t -o fsync=off -o synchronous_commit=off -o full_page_writes=off -- \
  env MAROVEL_DATABASE=postgresql:// \
  ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 300 "$@"
