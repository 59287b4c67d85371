#!/usr/bin/env bash
# The load panel on a 1280-by-800 screen at a person's large font and at Qt's scale factors,
# under openbox: opened with Ctrl+L, the panel with its frame (the title bar and borders openbox
# gives it, _NET_FRAME_EXTENTS) must lie on the screen, so "Files of type" and Cancel can be
# reached. Before, the panel's size was held to the screen without its frame.
# Usage: panel-fit-test.sh <vurl> <XWindowTool> <source folder>
set -euo pipefail
vurl=$1 tool=$2 source=$3

work=$(mktemp -d)
. "$(dirname "$0")/x-session.sh"
start_x 1280x800
start_openbox
unset QT_STYLE_OVERRIDE QT_FONT_DPI QT_SCALE_FACTOR QT_ENABLE_HIGHDPI_SCALING
export XDG_CONFIG_HOME=$work QT_QPA_PLATFORMTHEME=qt6ct
mkdir -p "$work/qt6ct" "$work/home"

# row <font in points> <scale factor>
row() {
    printf '[Appearance]\nstyle=Fusion\n[Fonts]\ngeneral="DejaVu Sans,%s,-1,5,50,0,0,0,0,0"\n' "$1" \
        >"$work/qt6ct/qt6ct.conf"
    HOME=$work/home QT_SCALE_FACTOR=$2 "$vurl" "$source/tests/app/brains/greeter.brn" >"$work/vurl.log" 2>&1 &
    local pid=$!
    pids+=($pid)
    eventually has_window "Vurl - Greeter" || fail "$1 pt, scale $2: no window"
    xdotool windowfocus --sync "$(window_titled "Vurl - Greeter")"
    xdotool key ctrl+l
    eventually has_window "Load Brain" || fail "$1 pt, scale $2: Ctrl+L showed no panel"
    local panel
    panel=$(window_titled "Load Brain")
    framed() { xprop -id "$panel" _NET_FRAME_EXTENTS | grep -q '='; }
    eventually framed || fail "$1 pt, scale $2: openbox gave the panel no frame"
    sleep 0.5 # the panel placed and sized
    local left right top bottom x y width height
    read -r left right top bottom < <(xprop -id "$panel" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    read -r x y width height < <(geometry "$panel")
    [ $((x - left)) -ge 0 ] && [ $((y - top)) -ge 0 ] && [ $((x + width + right)) -le 1280 ] &&
        [ $((y + height + bottom)) -le 800 ] ||
        fail "$1 pt, scale $2: the panel's frame ($((x - left)), $((y - top))) to ($((x + width + right)), $((y + height + bottom))) is not on the 1280-by-800 screen"
    "$tool" close "$(window_titled "Vurl - Greeter")" 2>/dev/null || true
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    eventually no_window "Load Brain" || fail "$1 pt, scale $2: the panel stayed"
}

row 20 1
row 9 2
row 20 2
row 16 1.5
echo "panel fit test: passed"
