#!/usr/bin/env bash
# Installs what is missing, then configures and builds Quindaro in build/
# (with "program": the program alone, without the tests and benchmarks).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/install-deps.sh"
jobs="${QUINDARO_JOBS:-$(nproc 2>/dev/null || echo 2)}"
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
# "program": only the program, its libraries and what ships beside it;
# otherwise everything, the tests and benchmarks included.
if [ "${1:-}" = "program" ]; then
  cmake --build "$here/build" -j "$jobs" --target quindaro
else
  cmake --build "$here/build" -j "$jobs"
fi
