#!/bin/sh
# Builds and runs the site-scan benchmark: the scan window, wget, httrack and plain libcurl on the same
# nginx-served sites.
# Needs the benchmark peers: scripts/install-deps --bench (nginx-light, wget, httrack).
# The bench shares the tests' scratch folders, so the tests stay configured (only this target is built).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench-scan}
launcher=""
if command -v ccache >/dev/null 2>&1; then
    launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache"
fi
# shellcheck disable=SC2086
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_BENCH=ON \
    $launcher >/dev/null
cmake --build "$build" --target bench_site_scan -j "${JOBS:-3}"
exec "$build/bench/bench_site_scan" --benchmark_counters_tabular=true --benchmark_enable_random_interleaving=true "$@"
