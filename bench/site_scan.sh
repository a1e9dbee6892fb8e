#!/bin/sh
# Builds and runs the site-scan benchmark: our scan, wget and httrack on the same nginx-served site.
# Needs the benchmark peers: scripts/install-deps --bench (nginx-light, wget, httrack).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench-scan}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_BENCH=ON >/dev/null
cmake --build "$build" --target bench_site_scan -j "${JOBS:-4}"
exec "$build/bench/bench_site_scan" --benchmark_counters_tabular=true --benchmark_enable_random_interleaving=true "$@"
