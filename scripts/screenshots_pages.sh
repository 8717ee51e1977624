#!/usr/bin/env bash
# Pictures of the login, welcome and wait pages, the main window on all six
# pages with its bottom bar and profile chip, toasts and the administrator
# dialog, in several themes, taken under Xvfb on fresh simulated machines.
# Usage: scripts/screenshots_pages.sh [output folder] [theme ...]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"
OUT="$(realpath -m "${1:-$BUILD_DIR/screenshots/pages}")"
shift || true
bash scripts/build.sh >/dev/null
mkdir -p "$OUT"
xvfb-run -a -s "-screen 0 2048x1200x24" env QT_QPA_PLATFORM=xcb "$BUILD_DIR/bin/ui_page_shots" "$OUT" "$@"
