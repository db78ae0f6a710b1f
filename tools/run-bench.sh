#!/bin/sh
# tools/run-bench.sh [FILTER] [BENCHMARK-OPTIONS...]
#
# Configures a Release build with the benchmarks in build-bench (or
# $PETAL_BENCH_BUILD), builds every *_bench target whose name contains FILTER
# (all when FILTER is empty or missing) and runs each one, passing on any
# further options (--benchmark_filter=..., --benchmark_repetitions=...).
# Benchmarks of vector steps run on each path the processor runs and name
# it (petal/avx2/photo/rle8, compose/portable/1920x1080):
# --benchmark_filter=/avx2/ times one. The machine's speed drifts: for
# ratios, --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true.
set -eu

filter=${1:-}
[ $# -gt 0 ] && shift
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PETAL_BENCH_BUILD:-$root/build-bench}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPETAL_BENCH=ON >/dev/null
targets=$(ninja -C "$build" -t targets all | sed -n 's|^bench/\([A-Za-z0-9_]*_bench\): CXX_EXECUTABLE_LINKER.*|\1|p' | grep -F -- "$filter" | sort -u || true)
if [ -z "$targets" ]; then
    echo "$0: no benchmark matches '$filter'" >&2
    exit 2
fi
# shellcheck disable=SC2086 # one word per target
ninja -C "$build" $targets
for target in $targets; do
    echo "== $target"
    "$build/bench/$target" "$@"
done
