#!/usr/bin/env bash
# Builds and runs the whole test suite. When PostgreSQL is installed, a
# throw-away cluster on loopback is started for the PostgreSQL and ODBC tests
# (unless KT410_TEST_PG already names a server).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

cleanup() { :; }
if [ -z "${KT410_TEST_PG:-}" ] && [ -x scripts/pg-test-cluster.sh ]; then
    # shellcheck source=/dev/null
    source scripts/pg-test-cluster.sh
fi
trap cleanup EXIT

cd build
ctest --output-on-failure -j"$(nproc)" "$@"
