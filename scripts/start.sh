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

if [[ ! -e "$demo" ]] && "$cli" --help | grep -q '^  demo '; then
  echo "No recordings folder at \"$demo\": creating one with demo recordings."
  "$cli" demo "$demo"
fi

if [[ -x "$app" ]]; then
  exec "$app"
elif "$cli" --help | grep -q '^  scan ' && [[ -d "$demo" ]]; then
  exec "$cli" scan "$demo"
else
  exec "$cli" --help
fi
