#!/usr/bin/env bash
# Installs what is missing, builds (the Linux program and the Windows program
# cross-built with mingw-w64), and runs every test; the Wine tests run last,
# on their own, so that the rest of the suite does not starve them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
BUILD_DIR="${BUILD_DIR:-build}"
mkdir -p "$BUILD_DIR"
bash scripts/build-windows.sh 2>&1 | tee "$BUILD_DIR/build-windows.log"
export QT_QPA_PLATFORM=offscreen
cd "$BUILD_DIR"
status=0
ctest --output-on-failure --parallel "$(nproc)" --timeout 600 -LE wine || status=1
ctest --output-on-failure --timeout 900 -L wine || status=1
echo "Windows build: $(grep '^\[build-windows\] Qt:' build-windows.log | tail -n1 | sed 's/^\[build-windows\] //')"
exit $status
