#!/bin/sh
# fuzz/run-fuzz.sh TARGET SECONDS [JOBS]
#
# Builds fuzz/TARGET_fuzz.cpp as a libFuzzer binary (clang, ASan + UBSan, the
# whole program instrumented for coverage) and runs it for SECONDS seconds with
# JOBS worker processes (default 4) over a scratch copy of fuzz/corpus/TARGET.
# Everything lands in BUILD/run-DATE: crashes/ holds the inputs that crashed,
# hung or ran out of memory (move them into fuzz/regressions/TARGET once
# fixed) and merged/ the minimized union of the old and the new corpus.
# BUILD is $PETAL_FUZZ_BUILD/TARGET, by default build-fuzz/TARGET in the tree.
set -eu

if [ $# -lt 2 ] || [ $# -gt 3 ]; then
    echo "usage: $0 TARGET SECONDS [JOBS]" >&2
    exit 2
fi
target=$1
seconds=$2
jobs=${3:-4}
root=$(cd "$(dirname "$0")/.." && pwd)
if [ ! -f "$root/fuzz/${target}_fuzz.cpp" ]; then
    echo "$0: no fuzz/${target}_fuzz.cpp" >&2
    exit 2
fi
build=${PETAL_FUZZ_BUILD:-$root/build-fuzz}/$target
run=$build/run-$(date +%Y%m%d-%H%M%S)

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
    -DPETAL_FUZZ=ON -DPETAL_SANITIZE=ON
ninja -C "$build" "$target-fuzz"
fuzzer=$build/fuzz/$target-fuzz

mkdir -p "$run/corpus" "$run/crashes" "$run/merged"
if [ -d "$root/fuzz/corpus/$target" ]; then
    cp -R "$root/fuzz/corpus/$target/." "$run/corpus/"
fi

# Leaks inside the codecs' own libraries are not the decoders' to mend.
export LSAN_OPTIONS="suppressions=$root/fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# Fork mode keeps going after a crash, so one run finds more than one fault.
"$fuzzer" -fork="$jobs" -max_total_time="$seconds" -timeout=10 \
    -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -artifact_prefix="$run/crashes/" "$run/corpus" 2>&1 | tee "$run/fuzz.log" | grep --line-buffered -E '^#|ERROR|SUMMARY|artifact' || true

set -- "$run/corpus"
if [ -d "$root/fuzz/corpus/$target" ]; then
    set -- "$root/fuzz/corpus/$target" "$@"
fi
"$fuzzer" -merge=1 "$run/merged" "$@" >"$run/merge.log" 2>&1

echo "run folder: $run"
echo "corpus: $(ls "$run/merged" | wc -l) files after merging ($(du -sh "$run/merged" | cut -f1))"
if [ -n "$(ls "$run/crashes")" ]; then
    echo "crashing inputs:"
    ls -l "$run/crashes"
    exit 1
fi
echo "no crashes"
