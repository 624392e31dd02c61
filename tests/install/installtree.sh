#!/usr/bin/env bash
# Installs the build into a temporary prefix with --strip and checks the tree
# a desktop expects: the three programs (stripped), the menu entry and the
# software-centre listing (valid by their validators), the icons, the manual
# pages and the guide with its pictures; the installed kt410 reports the
# project's version.
# Usage: installtree.sh BUILD_DIR VERSION
set -uo pipefail
build=$1 version=$2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
if ! cmake --install "$build" --prefix "$prefix" --strip >"$prefix.log" 2>&1; then
    cat "$prefix.log"
    rm -f "$prefix.log"
    echo "FAIL: cmake --install --strip"
    exit 1
fi
rm -f "$prefix.log"

id=org.kt410.kt410
for file in bin/kt410 bin/kt410r bin/kt410-admin \
    share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
    share/icons/hicolor/scalable/apps/$id.svg \
    share/icons/hicolor/48x48/apps/$id.png share/icons/hicolor/256x256/apps/$id.png \
    share/man/man1/kt410.1 share/man/man1/kt410r.1 share/man/man1/kt410-admin.1 \
    share/doc/kt410/README.md share/doc/kt410/guia-del-usuario.md share/doc/kt410/roles_pg.sql; do
    [ -s "$prefix/$file" ] || fail "$file is missing"
done
for program in kt410 kt410r kt410-admin; do
    [ -x "$prefix/bin/$program" ] || fail "bin/$program is not executable"
    if readelf -S "$prefix/bin/$program" 2>/dev/null | grep -qE '\.(symtab|debug_info)'; then
        fail "bin/$program is not stripped"
    fi
done

# Every picture the guide shows is installed beside it.
guide=$prefix/share/doc/kt410/guia-del-usuario.md
if [ -f "$guide" ]; then
    pictures=$(grep -oE '\]\((img/[^)]+)\)' "$guide" | sed -E 's/^\]\((.*)\)$/\1/' | sort -u)
    [ -n "$pictures" ] || fail "the guide shows no screenshot"
    for picture in $pictures; do
        [ -s "$prefix/share/doc/kt410/$picture" ] || fail "the guide's $picture is not installed"
    done
fi

# Icon sizes as their folders say.
for size in 48 256; do
    png=$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png
    if [ -f "$png" ]; then
        dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3*256+$4 "x" $7*256+$8}')
        [ "$dims" = "${size}x${size}" ] || fail "$id.png in ${size}x${size} is $dims"
    fi
done

if ! out=$(desktop-file-validate "$prefix/share/applications/$id.desktop" 2>&1) || [ -n "$out" ]; then
    fail "desktop-file-validate: $out"
fi
if ! out=$(appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" 2>&1); then
    fail "appstreamcli validate: $out"
fi
grep -q "<release version=\"$version\"" "$prefix/share/metainfo/$id.metainfo.xml" ||
    fail "the metainfo's release is not $version"
grep -q "^Exec=kt410" "$prefix/share/applications/$id.desktop" || fail "the entry does not start kt410"

out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/kt410" --version 2>&1)
[ "$out" = "kt410 $version" ] || fail "installed kt410 --version printed: $out"
for page in kt410 kt410r kt410-admin; do
    grep -q "^\.TH \"\?${page^^}\"\? 1 .*$version" "$prefix/share/man/man1/$page.1" ||
        fail "man page $page.1 does not carry version $version"
done

[ "$failures" -eq 0 ] && echo "installtree: ok"
exit $((failures > 0))
