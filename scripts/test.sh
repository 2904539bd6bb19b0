#!/usr/bin/env bash
# Builds Quindaro and runs every test (headless).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/build.sh"
jobs="$(nproc 2>/dev/null || echo 2)"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$here/build" -j "$jobs" --output-on-failure --timeout 300
