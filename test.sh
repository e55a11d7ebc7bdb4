#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once in a normal build, once more in an
# ASan+UBSan build, then the fuzz targets: their seed corpora are replayed and, with clang, each
# target fuzzes for 20 s, some for 10 s (build-fuzz/). Exits non-zero on any failure.
#   ./test.sh                     everything (what CI runs)
#   ./test.sh --quick [ctest args] the normal build only, the arguments passed to ctest (-R tst_thr ...)
set -euo pipefail
quick=0
if [ "${1:-}" = "--quick" ]; then
    quick=1
    shift
fi
cd "$(dirname "$0")"
. scripts/deps.sh
kesto_deps "${KESTO_PACKAGING_DEPS[@]}"
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
# A compiler cache, where one is installed, makes rebuilds in several work trees cheap.
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}"
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs" "$@"
[ "$quick" -eq 0 ] || exit 0

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DKESTO_SANITIZE=ON "${launcher[@]}"
cmake --build build-asan -j"$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
ctest --test-dir build-asan --output-on-failure -j"$jobs"

# The fuzz targets (fuzz/): a build of their own with clang and libFuzzer; where those are missing,
# g++ builds them to replay the corpora only. A crash fails the run; its input is left in
# build-fuzz/fuzz/found/.
fuzz_build=(-B build-fuzz -DCMAKE_CXX_COMPILER=clang++)
if ! kesto_fuzz_deps || ! command -v clang++ >/dev/null; then
    echo "No clang: the fuzz targets only replay their corpora"
    fuzz_build=(-B build-fuzz-replay -DCMAKE_CXX_COMPILER=g++)
fi
cmake -S . "${fuzz_build[@]}" -DKESTO_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}"
cmake --build "${fuzz_build[1]}" -j"$jobs"
ctest --test-dir "${fuzz_build[1]}" --output-on-failure -j"$jobs"
