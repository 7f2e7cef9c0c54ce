#!/bin/sh
# Builds the analysis accuracy report in a Release tree and prints it:
# Tessmar's decoding rates next to spandsp's on generated digits and bursts.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSMAR_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target analysis_accuracy >/dev/null
"$build/bench/analysis/analysis_accuracy"
