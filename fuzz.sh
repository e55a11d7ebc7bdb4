#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (build-fuzz/) and fuzzes each of them for a while,
# one after the other. What they find is merged into a corpus kept outside the repository:
#   ${KESTO_FUZZ_CORPUS:-${XDG_CACHE_HOME:-~/.cache}/kestodesk-fuzz}/<target>/
# crash, leak and time-out inputs go to its crashes/ folder. Exits non-zero when any target failed.
#   ./fuzz.sh [seconds [target...]]   seconds per target (default 600), all targets by default
set -euo pipefail
seconds=${1:-600}
[ $# -eq 0 ] || shift
cd "$(dirname "$0")"
. scripts/deps.sh
kesto_deps
kesto_fuzz_deps
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build-fuzz -DKESTO_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}"
cmake --build build-fuzz -j"$(nproc)"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for dir in fuzz/corpus/*/; do
        targets+=("$(basename "$dir")")
    done
fi
store=${KESTO_FUZZ_CORPUS:-${XDG_CACHE_HOME:-$HOME/.cache}/kestodesk-fuzz}
mkdir -p "$store/crashes"
export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1

failed=()
summary=()
for t in "${targets[@]}"; do
    program=build-fuzz/fuzz/$t
    [ -x "$program" ] || { echo "no fuzz target $t"; exit 2; }
    mkdir -p "$store/$t"
    echo "== $t: ${seconds} s, corpus $store/$t"
    log=$store/$t.log
    # New inputs go to the first folder; the repository's seeds are read only.
    if ! "$program" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
            -artifact_prefix="$store/crashes/$t-" "$store/$t" "fuzz/corpus/$t" >"$log" 2>&1; then
        failed+=("$t")
        tail -n 40 "$log"
    fi
    summary+=("$t: $(grep -E '^Done [0-9]+ runs' "$log" || echo 'no summary, see '"$log")")
    # Keep only the inputs that add coverage.
    merged=$(mktemp -d "$store/$t.merge.XXXXXX")
    if "$program" -merge=1 "$merged" "$store/$t" >"$store/$t.merge.log" 2>&1; then
        rm -rf "${store:?}/$t"
        mv "$merged" "$store/$t"
    else
        rm -rf "$merged"
    fi
done

printf '%s\n' "${summary[@]}"
echo "corpus: $store (crash inputs in $store/crashes)"
if [ ${#failed[@]} -gt 0 ]; then
    echo "FAILED: ${failed[*]}"
    exit 1
fi
