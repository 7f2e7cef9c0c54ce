#!/usr/bin/env bash
# Installs what is missing, builds Tessmar with its tests and runs them all.
# With CI set: ASan+UBSan and -Werror, plus a ThreadSanitizer build for the
# threaded tests (libraries and program), then every fuzz target for 30 s (scripts/fuzz.sh).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
source scripts/deps.sh
tessmar_install_missing "${tessmar_build_packages[@]}" "${tessmar_runtime_packages[@]}" "${tessmar_test_packages[@]}"
if [[ -n "${CI:-}" && "${CI:-}" != "false" ]]; then
  tessmar_install_missing "${tessmar_fuzz_packages[@]}"
fi

jobs=$(nproc)
ci=${CI:-}
[[ "$ci" == "false" ]] && ci=

build=build-test
# Benchmarks are compiled (not run) so they keep building.
config=(-G Ninja -DCMAKE_BUILD_TYPE=Debug -DTESSMAR_BUILD_TESTS=ON -DTESSMAR_BUILD_BENCH=ON)
if [[ -n "$ci" ]]; then
  config+=(-DTESSMAR_ASAN=ON -DTESSMAR_UBSAN=ON -DTESSMAR_WERROR=ON)
fi

cmake -S . -B "$build" "${config[@]}"
cmake --build "$build" --parallel "$jobs"

# Widget tests draw offscreen; the player tests need a sound server.
export QT_QPA_PLATFORM=offscreen
source scripts/test-services.sh
tessmar_start_services
trap tessmar_stop_services EXIT

status=0
ctest --test-dir "$build" --output-on-failure --timeout 300 --parallel "$jobs" || status=$?

if [[ -n "$ci" && $status -eq 0 ]]; then
  tsan=build-tsan
  cmake -S . -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTESSMAR_BUILD_TESTS=ON -DTESSMAR_TSAN=ON -DTESSMAR_WERROR=ON
  # Only the programs of the tests labelled tsan (target tessmar_tsan_tests).
  cmake --build "$tsan" --parallel "$jobs" --target tessmar_tsan_tests
  # The player tests start parec while the sound library's threads run; the
  # child only execs, so the sanitizer's refusal of a threaded fork is moot.
  TSAN_OPTIONS=die_after_fork=0 ctest --test-dir "$tsan" --output-on-failure --timeout 300 --parallel "$jobs" -L tsan || status=$?
fi

# Every fuzz target for 30 s from its corpus, in its own clang build folder;
# a crash fails the run with the reproducer's path in the log.
if [[ -n "$ci" && $status -eq 0 ]]; then
  bash scripts/fuzz.sh 30 || status=$?
fi
exit $status
