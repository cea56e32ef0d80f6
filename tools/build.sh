#!/usr/bin/env bash
# Configures and builds into build/ (Ninja when present): everything with
# the tests, or with --program the Marovel executable alone, which needs
# none of the test packages (tools/install-deps.sh --program).
set -euo pipefail
cd "$(dirname "$0")/.."
program=false
case "${1:-}" in
  --program) program=true ;;
  "") ;;
  *) echo "usage: $0 [--program]" >&2; exit 2 ;;
esac
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
# Optimised as the program runs but without debug information: a clean
# build (a new machine, CI) takes about a third less time. A build folder
# configured by hand keeps whatever it was given, except that building
# everything turns the tests on.
if [ ! -f build/CMakeCache.txt ]; then
  tests=ON
  "$program" && tests=OFF
  cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DMAROVEL_TESTS="$tests" \
    -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG"
elif ! "$program" && grep -q '^MAROVEL_TESTS:BOOL=OFF$' build/CMakeCache.txt; then
  cmake -S . -B build -DMAROVEL_TESTS=ON
fi
# Ninja does not rerun moc for a header added after the last configure;
# dropping the autogen stamps makes it look again (a quick check).
find build -path '*_autogen/timestamp' -delete 2>/dev/null || true
targets=()
"$program" && targets=(--target Marovel)
cmake --build build --parallel "$(nproc)" "${targets[@]}"
