#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test offscreen on the
# embedded file; then the whole suite again on a throwaway PostgreSQL server
# (pg_virtualenv).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
bash tools/build.sh
export QT_QPA_PLATFORM=offscreen
export QT_LOGGING_RULES="qt.qpa.*=false"
status=0
ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 300 || status=$?
bash tools/run-server-tests.sh -R . || status=$?
exit "$status"
