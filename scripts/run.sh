#!/usr/bin/env bash
# Builds Quindaro and starts it on the demo data folder (demo-data/ beside
# the sources, or the folder given), creating it from the template database
# the first time.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/build.sh"
data="${1:-$here/demo-data}"
if [ ! -e "$data/quindaro" ]; then
  # A new shop: the template database and the files a data folder starts with.
  mkdir -p "$data"
  for f in "$here/build/bin/template/"*; do
    [ -e "$data/$(basename "$f")" ] || cp "$f" "$data/"
  done
  chmod u+w "$data"/*
fi
exec "$here/build/bin/quindaro-pos" "$data"
