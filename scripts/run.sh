#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on the simulated
# Windows machine (build/bin/sim). Without a display it runs under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
BUILD_DIR="${BUILD_DIR:-build}"
PROGRAM="$BUILD_DIR/bin/toviks-optimizer"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting the program under Xvfb (a virtual X server)."
  exec xvfb-run -a -s "-screen 0 1600x1000x24" "$PROGRAM" "$@"
fi
exec "$PROGRAM" "$@"
