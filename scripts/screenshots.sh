#!/usr/bin/env bash
# Pictures for a person to look at, taken under Xvfb on fresh simulated
# machines, as PNG files in build/screenshots/ (or the folder given):
#  - every page, the toasts and every dialog in all twelve themes at 1280x800,
#    and the pages at 900x600 and 1920x1080 in Dark and Light (ui_page_shots);
#  - the tweaks page while its cards check, one category and a search
#    (ui_screenshots, in tweaks/).
# Usage: scripts/screenshots.sh [output folder] [theme ...]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"
OUT="$(realpath -m "${1:-$BUILD_DIR/screenshots}")"
shift || true
bash scripts/build.sh >/dev/null
mkdir -p "$OUT/tweaks"
xvfb-run -a -s "-screen 0 2048x1200x24" env QT_QPA_PLATFORM=xcb "$BUILD_DIR/bin/ui_page_shots" "$OUT" "$@"
xvfb-run -a -s "-screen 0 2048x1200x24" env QT_QPA_PLATFORM=xcb "$BUILD_DIR/bin/ui_screenshots" "$OUT/tweaks"
