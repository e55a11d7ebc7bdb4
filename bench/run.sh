#!/usr/bin/env bash
# Builds and runs every benchmark (bench/<name>.cpp -> build/bench/bench_<name>) one after the other
# and prints their figures. Arguments are passed to none of them; run a single one by hand to change
# its count, e.g. ./build/bench/bench_generate 200000. The fault soak (bench_soak) is no benchmark and
# is left out: the README gives its commands.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
kesto_deps
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

targets=(readersim)
for src in bench/*.cpp; do
    [ "$(basename "$src")" != soak.cpp ] || continue
    targets+=("bench_$(basename "$src" .cpp)")
done
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target "${targets[@]}"

rc=0
for t in "${targets[@]:1}"; do
    echo
    echo "== $t"
    "./build/bench/$t" || { echo "$t failed" >&2; rc=1; }
done
exit "$rc"
