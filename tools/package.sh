#!/usr/bin/env bash
# Builds the Debian packages of the game and its server (quillbrook and
# quillbrook-server) from a release build of their own in build-package/,
# with Debian's hardening flags, and says how to install them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CFLAGS=$(dpkg-buildflags --get CFLAGS)
CXXFLAGS=$(dpkg-buildflags --get CXXFLAGS)
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
CPPFLAGS=$(dpkg-buildflags --get CPPFLAGS)
export CFLAGS="$CFLAGS $CPPFLAGS" CXXFLAGS="$CXXFLAGS $CPPFLAGS" LDFLAGS
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DQB_BUILD_TESTS=OFF -DQB_BUILD_BENCH=OFF >/dev/null
cmake --build build-package -j"$(nproc)"
rm -f build-package/*.deb
(cd build-package && cpack >/dev/null)
echo "Built:"
ls -1 build-package/*.deb
echo "Install with:"
echo "  sudo apt install $(ls build-package/*.deb | sed 's|^|./|' | tr '\n' ' ')"
