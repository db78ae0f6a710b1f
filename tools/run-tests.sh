#!/usr/bin/env bash
# Builds petal twice, plainly and with AddressSanitizer and UBSan, and runs the
# whole test suite on each build. A failed test runs once more: the desktop
# tests wait on a real X server, which a fully loaded machine can starve past
# their time limit; a fault fails both runs.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh

jobs=$(nproc)
for variant in plain sanitize; do
  dir="build/test-$variant"
  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
  [ "$variant" = sanitize ] && flags=(-DCMAKE_BUILD_TYPE=Debug -DPETAL_SANITIZE=ON)
  echo "== $variant build"
  cmake -S . -B "$dir" -G Ninja "${flags[@]}" > /dev/null
  cmake --build "$dir" -j "$jobs"
  echo "== $variant tests"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" --repeat until-pass:2
done
