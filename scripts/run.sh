#!/usr/bin/env bash
# Builds Quindaro and starts it on the demo data folder (demo-data/ beside
# the sources, or the folder given), creating it from the template database
# the first time.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/build.sh"
data="${1:-$here/demo-data}"
mkdir -p "$data"
if [ ! -e "$data/quindaro" ]; then
  cp "$here/build/bin/template/quindaro" "$data/quindaro"
  chmod u+w "$data/quindaro"
fi
exec "$here/build/bin/quindaro" "$data"
