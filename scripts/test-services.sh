#!/usr/bin/env bash
# A private PulseAudio server with a null sink for the player tests.
# Sourced by test.sh.

tessmar_start_services() {
  export XDG_RUNTIME_DIR
  XDG_RUNTIME_DIR=$(mktemp -d /tmp/tessmar-runtime.XXXXXX)
  chmod 700 "$XDG_RUNTIME_DIR"
  if command -v pulseaudio >/dev/null 2>&1; then
    pulseaudio -D --system=false --exit-idle-time=-1 --disallow-exit -n \
      --load="module-null-sink sink_name=null rate=8000 channels=1" \
      --load=module-native-protocol-unix >/dev/null 2>&1 \
      || echo "warning: could not start PulseAudio; sound tests will skip" >&2
  fi
}

tessmar_stop_services() {
  if [[ -n "${XDG_RUNTIME_DIR:-}" ]]; then
    pulseaudio --kill >/dev/null 2>&1 || true
    rm -rf "$XDG_RUNTIME_DIR"
  fi
}
