#!/usr/bin/env bash
# Installs what is missing, builds, and starts Marovel on its database in the
# default data folder (or $MAROVEL_HOME).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
bash tools/build.sh
exec ./build/app/Marovel "$@"
