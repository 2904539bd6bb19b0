#!/usr/bin/env bash
# Builds Quindaro and runs every test (headless) on the SQLite file, then the
# tests of every program that reads the shop database again on a throw-away
# PostgreSQL server, which is stopped however the run ends.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/build.sh"
jobs="${QUINDARO_JOBS:-$(nproc 2>/dev/null || echo 2)}"
export QT_QPA_PLATFORM=offscreen

pgdir="$(mktemp -d "${TMPDIR:-/tmp}/quindaro-pg.XXXXXX")"
trap 'bash "$here/scripts/pg-server.sh" stop "$pgdir"' EXIT
eval "$(bash "$here/scripts/pg-server.sh" start "$pgdir")"

# The file pass: the server's variables are not seen by these tests.
env -u QUINDARO_PG_HOST -u QUINDARO_PG_PORT -u QUINDARO_PG_USER \
  ctest --test-dir "$here/build" -j "$jobs" --output-on-failure --timeout 300

# The server pass: the data layer's test programs again, each test on a
# database of its own, and the start-up, main window and shutdown on a server.
ctest --test-dir "$here/build" -j "$jobs" --output-on-failure --timeout 300 -L '^(test_platform|test_data)$'
ctest --test-dir "$here/build" -j "$jobs" --output-on-failure --timeout 300 -L '^test_app$'

# The documents, stock and cash programs on the server.
ctest --test-dir "$here/build" -j "$jobs" --output-on-failure --timeout 300 \
  -L '^(test_documents|test_stock|test_cash)$'

# The lists (supplier-list import and update, register exchange, printed
# lists), the electronic invoice, the registers, the shell's windows, the
# print templates and the settings on the server. The fiscal printers, the
# controls, the preview and the layer check read no shop database.
ctest --test-dir "$here/build" -j "$jobs" --output-on-failure --timeout 300 \
  -L '^(test_lists|test_einvoice|test_registers|test_shell|test_reports|test_settings)$'
