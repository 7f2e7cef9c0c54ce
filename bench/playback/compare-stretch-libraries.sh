#!/usr/bin/env bash
# Measures the two time-stretch libraries (libsoundtouch-dev, librubberband-dev)
# on synthetic speech at 8 kHz: pitch, length, artefacts and CPU cost. Needs
# both development packages, espeak-ng and sox. A report, not a test.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
espeak-ng -v en -s 150 -w "$work/speech.wav" "The quarterly review of the call logger shows that most \
customers were satisfied with the answers they received. Please check the recording from Tuesday \
morning and tell me whether the agent confirmed the delivery date."
sox "$work/speech.wav" -r 8000 -c 1 -b 16 -e signed "$work/speech8k.raw"
g++ -O2 -std=c++20 -o "$work/compare" "$here/compare_stretch_libraries.cpp" \
  $(pkg-config --cflags --libs soundtouch rubberband)
"$work/compare" "$work/speech8k.raw"
