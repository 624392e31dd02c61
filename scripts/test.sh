#!/usr/bin/env bash
# Builds and runs the whole test suite. When PostgreSQL is installed, a
# throw-away cluster on loopback is started for the PostgreSQL and ODBC tests
# (unless KT410_TEST_PG already names a server).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test

cleanup() { :; }
if [ -z "${KT410_TEST_PG:-}" ] && [ -f scripts/pg-test-cluster.sh ]; then
    # A cluster that cannot be started only skips the PostgreSQL tests.
    # shellcheck source=/dev/null
    source scripts/pg-test-cluster.sh ||
        echo "note: the test cluster could not be prepared; PostgreSQL tests are skipped"
fi
trap cleanup EXIT

# The clients run in a time zone other than the test cluster's (UTC), so
# that date-times shifted between the two are caught; PGTZ would hide it.
export TZ="${KT410_TEST_TZ:-America/Argentina/Buenos_Aires}"
unset PGTZ

cd build
ctest --output-on-failure -j"$(nproc)" "$@"
