#!/usr/bin/env bash
# Renders the dashboard and the network page under Xvfb and saves them as PNG
# files (default: build/screenshots/). Usage: scripts/screenshots_sysnet.sh [out-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"
OUT="$(realpath -m "${1:-$BUILD_DIR/screenshots}")"
bash scripts/build.sh
mkdir -p "$OUT"
for test in ui_pages_tst_dashboard_page ui_pages_tst_network_page; do
  TOVIK_SCREENSHOT_DIR="$OUT" TOVIK_PROGRAM_DIR="$PWD/$BUILD_DIR/bin" TOVIK_SOURCE_DIR="$PWD" \
    xvfb-run -a -s "-screen 0 1600x1000x24" env QT_QPA_PLATFORM=xcb \
    "$BUILD_DIR/tests/$test" screenshot >/dev/null
done
ls "$OUT"/dashboard.png "$OUT"/network.png
