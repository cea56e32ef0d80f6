#!/usr/bin/env bash
# Makes the Debian package of the program, build-package/marovel_<version>_amd64.deb,
# in a build folder of its own (Release, no tests), and prints its path. A
# workstation installs it with `apt-get install ./marovel_<version>_amd64.deb`,
# which pulls only the run-time libraries.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh --package

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
# The flags of tools/build.sh, so that the compiler cache serves both.
cmake -S . -B build-package "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DMAROVEL_TESTS=OFF \
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG"
find build-package -path '*_autogen/timestamp' -delete 2>/dev/null || true
cmake --build build-package --parallel "$(nproc)" --target Marovel
rm -f build-package/marovel_*.deb
(cd build-package && cpack -G DEB)
ls "$PWD"/build-package/marovel_*_amd64.deb
