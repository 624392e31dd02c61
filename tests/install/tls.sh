#!/usr/bin/env bash
# Encrypted and verified connections: a throw-away PostgreSQL cluster of its
# own with TLS on and a certificate for "localhost" signed by a self-signed
# authority. verify-full connects by that name and refuses another one
# (127.0.0.1) plainly; verify-ca takes either; an authority that did not sign
# the certificate is refused; require refuses a server without TLS (the
# suite's own cluster, when KT410_TEST_PG names one). kt410, kt410r and
# kt410-admin are each tried; no password is ever printed.
# Usage: tls.sh KT410 KT410R KT410_ADMIN SOURCE_DIR  (exit 77: skipped)
set -uo pipefail
kt410=$1 kt410r=$2 admin=$3 src=$4
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

command -v openssl >/dev/null || { echo "skipped: no openssl"; exit 77; }
plain_cluster=${KT410_TEST_PG:-}

work=$(mktemp -d)
chmod 755 "$work"
certs=$work/certs
mkdir "$certs" "$work/home"
(
    cd "$certs" || exit 1
    openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.crt -days 2 \
        -subj "/CN=kt410 autoridad de prueba" &&
        openssl req -x509 -newkey rsa:2048 -nodes -keyout otra.key -out otra.crt -days 2 \
            -subj "/CN=otra autoridad" &&
        openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr \
            -subj "/CN=localhost" &&
        printf 'subjectAltName=DNS:localhost\n' >san.ext &&
        openssl x509 -req -in server.csr -CA ca.crt -CAkey ca.key -CAcreateserial \
            -out server.crt -days 2 -extfile san.ext
) >"$work/openssl.log" 2>&1 || { cat "$work/openssl.log"; rm -rf "$work"; exit 1; }
chmod 600 "$certs/server.key"
[ "$(id -u)" -eq 0 ] && chown postgres "$certs/server.key" "$certs/server.crt"
chmod 755 "$certs"

unset KT410_TEST_PG
# shellcheck disable=SC2034 # read by the cluster script
kt_pg_extra_options="-c ssl=on -c ssl_cert_file=$certs/server.crt -c ssl_key_file=$certs/server.key"
# shellcheck source=/dev/null
source "$src/scripts/pg-test-cluster.sh"
trap 'cleanup; rm -rf "$work"' EXIT
if [ -z "${KT410_TEST_PG:-}" ]; then
    echo "skipped: no PostgreSQL cluster could be started"
    exit 77
fi
IFS=: read -r _ port user password <<<"$KT410_TEST_PG"

# Nothing of the user's own: no ~/.postgresql, no ~/.pgpass, no PG* settings.
export HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_CONFIG_HOME=$work/home/config
unset PGSSLMODE PGSSLCERT PGSSLKEY PGPASSWORD PGPASSFILE PGSERVICE
export KT410_PASSWORD=$password PGSSLROOTCERT=$certs/ca.crt

# expect CODE TEXT PROGRAM ARGS...: the exit code, TEXT in what it printed,
# and never the password.
expect() {
    local code=$1 text=$2
    shift 2
    local out rc
    out=$("$@" 2>&1)
    rc=$?
    [ -n "${KT410_TLS_SHOW:-}" ] && printf '%s\n' "$out"
    [ "$rc" -eq "$code" ] || fail "$(basename "$1") ${*:2}: exit $rc, expected $code; printed: $out"
    grep -qF -- "$text" <<<"$out" || fail "$(basename "$1") ${*:2}: \"$text\" missing from: $out"
    if grep -qF -- "$password" <<<"$out"; then fail "$(basename "$1") ${*:2}: printed the password"; fi
}
report() { # HOST MODE: the suite's text for kt410r
    echo "@Menu=Rp_PlanCtas;@Server=pg:$1:$port;@DbName=conta;@Usuario=$user;@SSL=$2;brex@;"
}
pdf=$work/plan.pdf
wrongName="no es el del nombre \"127.0.0.1\""

expect 0 "creada" "$admin" create --demo --ssl verify-full "pg:localhost:$port" conta "$user"
expect 0 "reporte escrito" "$kt410r" --output "$pdf" "$(report localhost verify-full)"
expect 0 "reporte escrito" "$kt410r" --output "$pdf" "$(report 127.0.0.1 verify-ca)"
expect 0 "reporte escrito" "$kt410r" --output "$pdf" "$(report 127.0.0.1 require)"
expect 0 "exportado" "$admin" export "$work/plan.csv" --ssl require "pg:127.0.0.1:$port" conta "$user"

# The right authority and another host name; another authority.
expect 1 "$wrongName" "$kt410r" --output "$pdf" "$(report 127.0.0.1 verify-full)"
expect 1 "$wrongName" "$admin" export "$work/plan.csv" --ssl verify-full "pg:127.0.0.1:$port" conta "$user"
expect 1 "$wrongName" env QT_QPA_PLATFORM=offscreen "$kt410" \
    "@Server=pg:127.0.0.1:$port;@DbName=conta;@Usuario=$user;@SSL=verify-full;"
expect 1 "no está firmado por una autoridad de confianza" env PGSSLROOTCERT="$certs/otra.crt" \
    "$kt410r" --output "$pdf" "$(report localhost verify-full)"
# require checks the authority too when one is at hand (libpq's rule).
expect 1 "no está firmado por una autoridad de confianza" env PGSSLROOTCERT="$certs/otra.crt" \
    "$kt410r" --output "$pdf" "$(report localhost require)"
# libpq's own PGSSLMODE holds when no mode is given.
expect 1 "$wrongName" env PGSSLMODE=verify-full \
    "$kt410r" --output "$pdf" "@Menu=Rp_PlanCtas;@Server=pg:127.0.0.1:$port;@DbName=conta;@Usuario=$user;brex@;"
expect 2 "no es válido" "$admin" export "$work/plan.csv" --ssl siempre "pg:localhost:$port" conta "$user"
expect 1 "sólo se aplica a PostgreSQL" "$kt410r" --output "$pdf" \
    "@Menu=Rp_PlanCtas;@Server=sqlite;@DbName=$work/x.sqlite;@SSL=require;brex@;"

# A server without TLS.
if [ -n "$plain_cluster" ]; then
    IFS=: read -r phost pport puser ppassword <<<"$plain_cluster"
    expect 1 "el servidor no ofrece una conexión cifrada" env KT410_PASSWORD="$ppassword" \
        "$admin" historial --ssl require "pg:$phost:$pport" postgres "$puser"
    expect 1 "el servidor no ofrece una conexión cifrada" env KT410_PASSWORD="$ppassword" \
        "$kt410r" --output "$pdf" "@Menu=Rp_PlanCtas;@Server=pg:$phost:$pport;@DbName=postgres;@Usuario=$puser;@SSL=require;brex@;"
else
    echo "note: no cluster without TLS (KT410_TEST_PG unset): require's refusal not tried"
fi

[ "$failures" -eq 0 ] && echo "all TLS cases passed"
exit $((failures > 0))
