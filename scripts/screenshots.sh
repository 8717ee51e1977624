#!/usr/bin/env bash
# Pictures of the tweaks page (all, one category, a search), the progress
# dialog, a toast and the information page, taken under Xvfb on a fresh
# simulated machine. Usage: scripts/screenshots.sh [output folder]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"
OUT="${1:-$BUILD_DIR/screenshots}"
bash scripts/build.sh >/dev/null
mkdir -p "$OUT"
xvfb-run -a -s "-screen 0 1600x1000x24" "$BUILD_DIR/bin/ui_screenshots" "$(realpath "$OUT")"
