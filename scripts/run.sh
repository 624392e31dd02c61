#!/usr/bin/env bash
# Builds and starts the program; without arguments it opens the embedded
# default database (created with demo data on first start).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
exec build/app/kt410 "$@"
