#!/usr/bin/env bash
# Builds Quindaro and starts it on the demo data folder (demo-data/ beside
# the sources, or the folder given), creating it from the template database
# the first time. The demo shop gets an administrator's password, shown once;
# a new shop in a folder given gets none, and its first start asks for it.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/build.sh" program
data="${1:-$here/demo-data}"
if [ ! -e "$data/quindaro" ]; then
  # A new shop: the template database and the files a data folder starts with,
  # its owner's alone from the start (the database holds the password hashes).
  (
    umask 077
    mkdir -p "$data"
    for f in "$here/build/bin/template/"*; do
      [ -e "$data/$(basename "$f")" ] || cp "$f" "$data/"
    done
  )
  chmod u+w "$data"/*
  chmod 600 "$data/quindaro"
  if [ -z "${1:-}" ]; then
    # The demo shop: a company record, so the first start goes straight to
    # the login, and a fresh administrator password, shown once here.
    sqlite3 "$data/quindaro" "INSERT INTO CONFIGURAZIONE (AZ_Nome, AZ_Indirizzo, AZ_CAP, AZ_CITTA, AZ_PARTIVA) \
      VALUES ('Bottega Demo', 'Via Roma 1', '20121', 'Milano', '01234567890')"
    password="$(tr -dc 'a-z0-9' </dev/urandom | head -c 10 || true)"
    python3 - "$here/build/bin/Quindaro.ini" "$password" <<'PY'
import os, sys
path, password = sys.argv[1], sys.argv[2]
lines = open(path, encoding='cp1252').read().splitlines() if os.path.exists(path) else []
lines = [l for l in lines if not l.upper().startswith('ADMINPASSWORD=')]
at = next((i + 1 for i, l in enumerate(lines) if l.strip().upper() == '[CONFIG]'), None)
if at is None:
    lines += ['[CONFIG]']
    at = len(lines)
lines.insert(at, 'ADMINPASSWORD=' + password)
fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
with os.fdopen(fd, 'w', encoding='cp1252', newline='') as f:
    f.write('\r\n'.join(lines) + '\r\n')
os.chmod(path, 0o600)
PY
    echo "Demo shop created in $data."
    echo "Log in as ADMIN with the password: $password"
    echo "(shown only now; delete $data to start a new demo shop)"
  else
    echo "New shop created in $data."
    echo "At its first start the program asks you to choose the password of ADMIN."
  fi
fi
exec "$here/build/bin/quindaro-pos" "$data"
