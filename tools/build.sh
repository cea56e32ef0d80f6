#!/usr/bin/env bash
# Configures and builds into build/ (Ninja when present).
set -euo pipefail
cd "$(dirname "$0")/.."
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
# Optimised as the program runs but without debug information: a clean
# build (a new machine, CI) takes about a third less time. A build folder
# configured by hand keeps whatever it was given.
[ -f build/CMakeCache.txt ] || cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG"
# Ninja does not rerun moc for a header added after the last configure;
# dropping the autogen stamps makes it look again (a quick check).
find build -path '*_autogen/timestamp' -delete 2>/dev/null || true
cmake --build build --parallel "$(nproc)"
