#!/usr/bin/env bash
# Builds the Debian package kestodesk_<version>_<arch>.deb in this folder, in one command:
#   ./package.sh
#   sudo apt install ./kestodesk_*.deb
# Installs what is missing (scripts/deps.sh), builds the program and the reader simulator in
# build-pkg/ for /usr with Debian's own build flags (optimised, hardened), and packs them with CPack
# (packaging/CMakeLists.txt says what goes where).
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
kesto_deps "${KESTO_PACKAGING_DEPS[@]}"
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

# The flags Debian's packages are built with (optimised, hardened); the build type None adds no flags of
# CMake's own. CMake reads no CPPFLAGS (they ask for the fortified C library functions): they go in front.
flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
cmake -S . -B build-pkg -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr "${launcher[@]}" \
    -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)"
cmake --build build-pkg -j"$(nproc)" --target kestodesk readersim kestodesk_lrelease kestodesk_packaging
rm -f build-pkg/kestodesk_*.deb kestodesk_*.deb
(cd build-pkg && cpack -G DEB)
cp build-pkg/kestodesk_*.deb .
ls -l kestodesk_*.deb
