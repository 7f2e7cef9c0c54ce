#!/bin/sh
# tessmar-cli analyze over 200 demo recordings against spandsp's dtmf_rx +
# adsi_rx on the same openings (read from the same files by analysis_bench).
# Both as multiples of real time per core: the CLI's rate is the audio it
# analysed over its CPU time (user + system), start-up and file reading
# included. Goal: the CLI at least 1.2x spandsp.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSMAR_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target tessmar-cli analysis_bench >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" # the CLI's own INI files: defaults
mkdir -p "$HOME"
"$build/cli/tessmar-cli" demo "$work/demo" --calls 200 --seed 7 >/dev/null
find "$work/demo" -name '*.au' | sort >"$work/list"

spandsp=$("$build/bench/analysis/analysis_bench" --files="$work/list" --benchmark_filter='^SpandspReceivers$' \
    --benchmark_min_time=2)
seconds=$(printf '%s\n' "$spandsp" | sed -n 's/^openings: [0-9]* (\([0-9.e+]*\) s of audio)$/\1/p')
spandspRate=$(printf '%s\n' "$spandsp" | sed -n 's/^spandsp dtmf_rx + adsi_rx: *\([0-9]*\) x.*/\1/p')

best=""
for run in 1 2 3 4 5; do
    cpu=$( { /usr/bin/time -f '%U %S' sh -c 'tr "\n" "\0" <"$1" | xargs -0 "$2" analyze >/dev/null' sh \
        "$work/list" "$build/cli/tessmar-cli"; } 2>&1 | tail -n 1 | awk '{print $1 + $2}')
    best=$(awk -v a="$cpu" -v b="$best" 'BEGIN { print (b == "" || a < b) ? a : b }')
done

awk -v s="$seconds" -v cpu="$best" -v sp="$spandspRate" 'BEGIN {
    cli = s / cpu
    printf "openings: 200 recordings, %.1f s of audio\n", s
    printf "tessmar-cli analyze:        %.0f x real time per core (%.3f s CPU, best of 5)\n", cli, cpu
    printf "spandsp dtmf_rx + adsi_rx:  %.0f x real time per core\n", sp
    printf "tessmar-cli / spandsp:      %.2f (goal: at least 1.2)\n", cli / sp
}'
