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
# Debian's own build flags with every hardening (fortified functions,
# immediate binding, ...), as a package built by debhelper gets them; -g
# is left out, since the binary is stripped. The tests' build (tools/build.sh)
# keeps its own flags, so the compiler cache serves this one apart.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
flags() { dpkg-buildflags --get "$1" | sed -E 's/(^| )-g( |$)/ /g'; }
cmake -S . -B build-package "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DMAROVEL_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" -DCMAKE_C_FLAGS="$(flags CPPFLAGS) $(flags CFLAGS)" \
  -DCMAKE_CXX_FLAGS_RELEASE="-DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-DNDEBUG" \
  -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)"
find build-package -path '*_autogen/timestamp' -delete 2>/dev/null || true
cmake --build build-package --parallel "$(nproc)" --target Marovel
rm -f build-package/marovel_*.deb
(cd build-package && cpack -G DEB)
ls "$PWD"/build-package/marovel_*_amd64.deb
