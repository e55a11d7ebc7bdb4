#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need, when any is missing.
# Sourced by test.sh and run.sh; runs apt-get only when something is absent.

# What building and checking the Debian package needs (package.sh, and the packaging test that
# test.sh runs): dpkg-shlibdeps, the validators of the desktop entry, the metainfo and the manual
# pages, and lintian.
KESTO_PACKAGING_DEPS=(dpkg-dev file desktop-file-utils appstream groff-base lintian)

kesto_deps() {
    local pkgs=(cmake g++ make pkg-config qt6-base-dev qt6-serialport-dev qt6-tools-dev qt6-tools-dev-tools
                qt6-l10n-tools libgl-dev fonts-dejavu-core libqt6sql6-sqlite libqt6sql6-psql
                postgresql poppler-utils "$@")
    local missing=()
    for p in "${pkgs[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        local sudo=""
        [ "$(id -u)" -eq 0 ] || sudo="sudo"
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

# Optional: clang and its libFuzzer runtime, for the fuzz targets in fuzz/. test.sh installs them when
# it can; without them it still replays the fuzz corpora, built with g++.
kesto_fuzz_deps() {
    kesto_deps clang libclang-rt-dev
}
