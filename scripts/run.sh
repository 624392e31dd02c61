#!/usr/bin/env bash
# Installs what the program needs (not the test tools nor a PostgreSQL
# server), builds and starts it; without arguments it opens the embedded
# default database (created with demo data on first start).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh run
exec build/app/kt410 "$@"
