#!/usr/bin/env bash
# kt410, kt410r and kt410-admin answer --help and --version without touching
# a database; kt410 refuses an unknown --option with exit code 2 and leaves
# the suite's "@Key=value;" text to the start-up as before.
# Usage: programoptions.sh KT410 KT410R KT410_ADMIN VERSION
set -uo pipefail
kt410=$1 kt410r=$2 admin=$3 version=$4
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
# The default database would be made under these folders.
export HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM # --help needs no display

# expect CODE TEXT PROGRAM ARGS...: the exit code, and TEXT in what it printed.
expect() {
    local code=$1 text=$2
    shift 2
    local out rc
    out=$("$@" 2>&1)
    rc=$?
    [ "$rc" -eq "$code" ] || fail "$(basename "$1") ${*:2}: exit $rc, expected $code; printed: $out"
    grep -qF -- "$text" <<<"$out" || fail "$(basename "$1") ${*:2}: \"$text\" missing from: $out"
}

# refuse TEXT PROGRAM ARGS...: TEXT is not in what it printed.
refuse() {
    local text=$1
    shift
    local out
    out=$("$@" 2>&1)
    ! grep -qF -- "$text" <<<"$out" || fail "$(basename "$1") ${*:2}: \"$text\" printed: $out"
}

expect 0 "@Server" "$kt410" --help
# The usage names the program, not the path it was started by.
expect 0 " kt410 [" "$kt410" --help
refuse "$kt410" "$kt410" --help
# No warning of the window system where nothing is shown.
refuse "XDG_RUNTIME_DIR" env -u XDG_RUNTIME_DIR "$kt410r" --help
refuse "XDG_RUNTIME_DIR" env -u XDG_RUNTIME_DIR "$kt410" --help
expect 0 "@DbName" "$kt410" --help
expect 0 "kt410 $version" "$kt410" --version
expect 2 "--imprimir" "$kt410" --imprimir
expect 2 "--imprimir" "$kt410" "@Server=sqlite;@DbName=x.sqlite;" --imprimir
expect 0 "--output" "$kt410r" --help
expect 0 "kt410r $version" "$kt410r" --version
expect 2 "kt410r: opción desconocida: --imprimir" "$kt410r" --imprimir
expect 0 "create [--demo] sqlite:" "$admin" --help
expect 0 "kt410-admin $version" "$admin" --version
expect 2 "Uso:" "$admin" --imprimir

# The suite's text still goes to the start-up (no option in it): a database
# that does not exist ends with exit code 1 and the reason, no window.
expect 1 "kt410: no se pudo abrir la base de datos" \
    env QT_QPA_PLATFORM=offscreen "$kt410" "@Server=sqlite;@DbName=$home/no-existe.sqlite;@Usuario=ana;@Password=-x;"

if [ -n "$(find "$home" -mindepth 1 -print -quit)" ]; then
    fail "the options left files behind: $(find "$home" -mindepth 1)"
fi
[ "$failures" -eq 0 ] && echo "programoptions: ok"
exit $((failures > 0))
