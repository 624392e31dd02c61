#!/usr/bin/env bash
# Sourced by scripts/test.sh: starts a throw-away PostgreSQL cluster on
# loopback for the PostgreSQL and ODBC tests, exports KT410_TEST_PG
# ("HOST:PORT:USER:PASSWORD"), ODBCSYSINI (a driver list with the PostgreSQL
# Unicode driver and its log turned off, and a data source named by
# KT410_TEST_ODBC_DSN pointing at the cluster), and defines cleanup(), which
# stops the cluster and removes its folder. The server's time zone is UTC;
# scripts/test.sh runs the clients in another one, so that stamps shifted by
# the difference show. Without PostgreSQL it only prints a note and leaves
# KT410_TEST_PG unset, so those tests skip. Server options set in
# kt_pg_extra_options before sourcing are added to the cluster's (a test's
# own cluster with TLS on, for example).

kt_pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1) || kt_pg_bin=""
kt_pg_odbcinst="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/tests/data/odbcinst.ini"
kt_pg_dir=""

cleanup() {
    if [ -n "$kt_pg_dir" ] && [ -d "$kt_pg_dir" ]; then
        if [ -f "$kt_pg_dir/data/postmaster.pid" ]; then
            kt_pg_as_owner "$kt_pg_bin/pg_ctl" -D "$kt_pg_dir/data" -m immediate -w stop \
                >/dev/null 2>&1 || true
        fi
        rm -rf "$kt_pg_dir"
        # The server is gone: later runs in this shell must not look for it.
        unset KT410_TEST_PG ODBCSYSINI KT410_TEST_ODBC_DSN
    fi
    kt_pg_dir=""
}

# initdb and pg_ctl refuse root: run them as the postgres account then.
kt_pg_as_owner() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}

kt_pg_free_port() {
    local port
    for _ in $(seq 1 50); do
        port=$((20000 + RANDOM % 40000))
        if ! (: </dev/tcp/127.0.0.1/"$port") 2>/dev/null; then
            echo "$port"
            return 0
        fi
    done
    return 1
}

kt_pg_start() {
    if [ -z "$kt_pg_bin" ] || [ ! -x "$kt_pg_bin/initdb" ] || [ ! -x "$kt_pg_bin/pg_ctl" ]; then
        echo "note: PostgreSQL is not installed; the PostgreSQL and ODBC tests are skipped"
        return 0
    fi
    if [ "$(id -u)" -eq 0 ] && ! id postgres >/dev/null 2>&1; then
        echo "note: no postgres account to run the test cluster; PostgreSQL tests are skipped"
        return 0
    fi
    local user=kt410test password port
    password="kt$RANDOM$RANDOM$RANDOM"
    kt_pg_dir=$(mktemp -d "${TMPDIR:-/tmp}/kt410-pg.XXXXXX") || return 0
    chmod 755 "$kt_pg_dir"
    mkdir "$kt_pg_dir/data" "$kt_pg_dir/odbc"
    printf '%s\n' "$password" >"$kt_pg_dir/pwfile"
    if [ "$(id -u)" -eq 0 ]; then
        chown postgres "$kt_pg_dir/data" "$kt_pg_dir/pwfile"
        chown postgres "$kt_pg_dir"
    fi
    if ! kt_pg_as_owner "$kt_pg_bin/initdb" -D "$kt_pg_dir/data" -U "$user" \
        --pwfile="$kt_pg_dir/pwfile" --auth-local=trust --auth-host=scram-sha-256 \
        -E UTF8 --locale=C.UTF-8 >"$kt_pg_dir/initdb.log" 2>&1; then
        echo "note: initdb failed (see below); PostgreSQL tests are skipped"
        cat "$kt_pg_dir/initdb.log"
        cleanup
        return 0
    fi
    rm -f "$kt_pg_dir/pwfile"
    if ! port=$(kt_pg_free_port); then
        echo "note: no free port for the test cluster; PostgreSQL tests are skipped"
        cleanup
        return 0
    fi
    if ! kt_pg_as_owner "$kt_pg_bin/pg_ctl" -D "$kt_pg_dir/data" -l "$kt_pg_dir/server.log" -w \
        -o "-c listen_addresses=127.0.0.1 -p $port -c timezone=UTC -c unix_socket_directories=$kt_pg_dir -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200 ${kt_pg_extra_options:-}" \
        start >/dev/null 2>&1; then
        echo "note: the test cluster did not start; PostgreSQL tests are skipped"
        cat "$kt_pg_dir/server.log" 2>/dev/null
        cleanup
        return 0
    fi
    if [ -f "$kt_pg_odbcinst" ]; then
        cp "$kt_pg_odbcinst" "$kt_pg_dir/odbc/odbcinst.ini"
    else
        printf '[PostgreSQL Unicode]\nDriver=psqlodbcw.so\nCommLog=0\n' >"$kt_pg_dir/odbc/odbcinst.ini"
    fi
    # A data source as an operator would name it with @Server=odbc:DSN.
    printf '[kt410test]\nDriver=PostgreSQL Unicode\nServername=127.0.0.1\nPort=%s\nDatabase=postgres\nCommLog=0\n' \
        "$port" >"$kt_pg_dir/odbc/odbc.ini"
    export ODBCSYSINI="$kt_pg_dir/odbc"
    export KT410_TEST_ODBC_DSN=kt410test
    export KT410_TEST_PG="127.0.0.1:$port:$user:$password"
    echo "test cluster: PostgreSQL on 127.0.0.1:$port ($kt_pg_dir)"
}

kt_pg_start
