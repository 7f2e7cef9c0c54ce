#!/usr/bin/env bash
# scripts/fuzz.sh [SECONDS] [TARGET...]
# Builds the libFuzzer targets of fuzz/ with clang into build-fuzz/ and runs
# each for SECONDS (default 60) from its checked-in corpus (fuzz/corpus/TARGET).
# Without TARGETs it runs them all. New inputs go to build-fuzz/corpus/TARGET;
# a crash or a failed check leaves its reproducer in build-fuzz/artifacts/TARGET/
# and its path in the log, and the script exits 1 after running the rest.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
source scripts/deps.sh
tessmar_install_missing "${tessmar_build_packages[@]}" "${tessmar_fuzz_packages[@]}"

seconds=${1:-60}
[[ $# -gt 0 ]] && shift
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [[ "$seconds" -eq 0 ]]; then
  echo "usage: scripts/fuzz.sh [SECONDS] [TARGET...]" >&2
  exit 2
fi

build=build-fuzz
jobs=$(nproc)
(( jobs > 2 )) && jobs=2
config=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSMAR_FUZZ=ON -DTESSMAR_BUILD_TESTS=OFF
  -DTESSMAR_WERROR=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
if command -v ccache >/dev/null 2>&1; then
  config+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$build" "${config[@]}"
cmake --build "$build" --parallel "$jobs" --target fuzz_targets

targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
  for dir in fuzz/corpus/*/; do
    targets+=("$(basename "$dir")")
  done
fi

status=0
for target in "${targets[@]}"; do
  binary="$build/fuzz/$target"
  seeds="fuzz/corpus/$target"
  if [[ ! -x "$binary" || ! -d "$seeds" ]]; then
    echo "fuzz: no target $target (expected $binary and $seeds)" >&2
    status=1
    continue
  fi
  work="$build/corpus/$target"
  artifacts="$build/artifacts/$target"
  mkdir -p "$work" "$artifacts"
  echo "fuzz: $target for $seconds s"
  # The working corpus comes first: libFuzzer adds new inputs to it and
  # leaves the checked-in seeds alone.
  rc=0
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$binary" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$artifacts/" "$work" "$seeds" >"$build/$target.log" 2>&1 || rc=$?
  if [[ $rc -ne 0 ]]; then
    tail -n 60 "$build/$target.log"
    reproducer=$(ls -t "$artifacts"/* 2>/dev/null | head -n 1 || true)
    echo "fuzz: $target FAILED (exit $rc); reproducer: ${reproducer:-none written}" >&2
    [[ -n "$reproducer" ]] && echo "fuzz: run it again with: $binary $reproducer" >&2
    status=1
  else
    grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb)|^#[0-9]+ *DONE' "$build/$target.log" | tr '\n' ' ' || true
    echo
  fi
done
exit $status
