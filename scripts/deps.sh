#!/usr/bin/env bash
# Installs the Debian packages Tessmar needs, but only those that are missing.
# Sourced by start.sh and test.sh.

tessmar_build_packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-multimedia-dev libqt6opengl6-dev
  libssl-dev libkissfft-dev libxml2-dev libsoundtouch-dev
  espeak-ng sox
)
tessmar_runtime_packages=(
  qt6-qpa-plugins
)
# `cmake --build BUILD --target package`; the tests build the package too.
tessmar_package_packages=(
  dpkg-dev file
)
# scripts/fuzz.sh: clang and its libFuzzer and sanitizer runtimes.
tessmar_fuzz_packages=(
  clang libclang-rt-14-dev
)
tessmar_test_packages=(
  googletest libgtest-dev libgmock-dev libbenchmark-dev libspandsp-dev
  xvfb xauth pulseaudio pulseaudio-utils fonts-dejavu-core libxml2-utils procps python3
  xdg-utils man-db appstream desktop-file-utils lintian
  "${tessmar_package_packages[@]}"
)

tessmar_install_missing() {
  local missing=()
  local pkg status
  for pkg in "$@"; do
    status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
  done
  [[ ${#missing[@]} -eq 0 ]] && return 0
  echo "Installing missing packages: ${missing[*]}"
  local sudo=()
  if [[ $(id -u) -ne 0 ]]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo=(sudo)
    else
      echo "error: these packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
      return 1
    fi
  fi
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
