#!/usr/bin/env bash
# Makes the user guide's screenshots (docs/img/*.png) from the real program:
# kt410 on a fresh demo database (the embedded default, in a temporary
# folder), under a virtual display, driven from the keyboard as an operator
# would. Run it again whenever a screen changes:
#
#   scripts/guide-screenshots.sh            (builds what it needs first)
#   KT410_SHOT_DISPLAY=:57 scripts/guide-screenshots.sh
#
# Needs Xvfb, xdotool and ImageMagick's import (scripts/setup.sh screenshots
# installs them). Look at the pictures afterwards: the script only checks
# that each window came up.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
if [ "${KT410_SHOT_SKIP_SETUP:-}" != 1 ]; then
    scripts/setup.sh screenshots
fi
program=$root/build/app/kt410
out=$root/docs/img
display=${KT410_SHOT_DISPLAY:-:99}
mkdir -p "$out"

work=$(mktemp -d)
xvfb_pid="" program_pid=""
finish() {
    if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null || true; fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap finish EXIT

Xvfb "$display" -screen 0 1280x900x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 1 50); do
    xdotool getmouselocation >/dev/null 2>&1 && break
    sleep 0.1
done

# A fresh demo company, Spanish texts and a plain look whatever the desktop.
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export LC_ALL=C.UTF-8 LANG=es_AR.UTF-8 QT_QPA_PLATFORMTHEME='' QT_STYLE_OVERRIDE=Fusion

# wait_window TITLE: the id of the window of that title, once it is shown.
wait_window() {
    local id=""
    # Up to a minute: the first start creates the demo database, slow on a busy machine.
    for _ in $(seq 1 600); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | tail -n 1 || true)
        [ -n "$id" ] && break
        sleep 0.1
    done
    if [ -z "$id" ]; then
        echo "guide-screenshots: the window \"$1\" did not come up" >&2
        exit 1
    fi
    echo "$id"
}

# focus ID: the window on top with the keyboard (there is no window manager).
focus() {
    xdotool windowraise "$1"
    xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
    sleep 0.3
}

keys() {
    xdotool key --delay 60 "$@"
    sleep 0.4
}

typetext() {
    xdotool type --delay 60 "$1"
    sleep 0.3
}

# shot ID NAME: the window as it is now, into docs/img/NAME.png.
shot() {
    focus "$1"
    sleep 0.5
    import -window "$1" "$out/$2.png"
    echo "guide-screenshots: docs/img/$2.png"
}

"$program" >"$work/kt410.log" 2>&1 &
program_pid=$!
chart=$(wait_window "Actualización Plan General de Cuentas")
sleep 1

# The chart screen with its tree (toolbar button 6) showing a customer's
# account, typed into the code box.
focus "$chart"
keys ctrl+6
focus "$chart"
typetext 110301002
keys Return
shot "$chart" plan-de-cuentas

# Its additional data (toolbar button 2), then its manual (button 3).
focus "$chart"
keys ctrl+2
extra=$(wait_window "Plan General de Cuentas - Datos Adicionales -")
shot "$extra" datos-adicionales
xdotool windowclose "$extra" 2>/dev/null || xdotool windowunmap "$extra"

focus "$chart"
keys ctrl+3
manual=$(wait_window "Manual de Cuentas")
shot "$manual" manual-de-cuentas
xdotool windowclose "$manual" 2>/dev/null || xdotool windowunmap "$manual"

# The cost centres (button 4), moved to an expense account spread over
# three of them by typing its code into the screen's account box.
focus "$chart"
keys ctrl+4
centres=$(wait_window "Actualización de Centros de Costos")
focus "$centres"
keys ctrl+a
typetext 530101001
keys Return
shot "$centres" centros-de-costo
xdotool windowclose "$centres" 2>/dev/null || xdotool windowunmap "$centres"

# F1 on the chart screen: the guide at its section.
focus "$chart"
keys F1
guide=$(wait_window "Guía del usuario")
shot "$guide" ayuda
