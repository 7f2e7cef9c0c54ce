#!/usr/bin/env bash
# Installs what is missing, builds a Release build into build/ and starts Tessmar.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
source scripts/deps.sh
tessmar_install_missing "${tessmar_build_packages[@]}" "${tessmar_runtime_packages[@]}"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSMAR_BUILD_TESTS=OFF
cmake --build build --parallel "$(nproc)"

cli=build/cli/tessmar-cli
app=build/app/tessmar
demo="${HOME}/LOGGER AUDIO"

if [[ ! -e "$demo" ]]; then
  echo "No recordings folder at \"$demo\": creating one with demo recordings."
  "$cli" demo "$demo"
fi

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set): scanning \"$demo\" on the command line instead."
  exec "$cli" scan --mode file "$demo"
fi
exec "$app"
