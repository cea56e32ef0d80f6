#!/usr/bin/env bash
# Configures and builds into build/ (Ninja when present).
set -euo pipefail
cd "$(dirname "$0")/.."
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
[ -f build/CMakeCache.txt ] || cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Ninja does not rerun moc for a header added after the last configure;
# dropping the autogen stamps makes it look again (a quick check).
find build -path '*_autogen/timestamp' -delete 2>/dev/null || true
cmake --build build --parallel "$(nproc)"
