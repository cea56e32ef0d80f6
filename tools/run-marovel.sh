#!/usr/bin/env bash
# Installs what the program needs and is missing, builds it, and starts
# Marovel on the database its data folder names (the default data folder,
# or $MAROVEL_HOME): the embedded file, or a server named in Marovel.conf.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh --program
bash tools/build.sh --program
exec ./build/app/Marovel "$@"
