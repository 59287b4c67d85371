#!/usr/bin/env bash
# The main window and the load panel on a 1280-by-800 screen at a person's large font and at
# Qt's scale factors, under openbox. The window with its frame (the title bar and borders
# openbox gives it, _NET_FRAME_EXTENTS) must lie on the screen where its size allows, its title
# bar and menu in any case: at 20 pt and scale 2 it once opened half off the screen's bottom.
# Opened with Ctrl+L, the panel with its frame must lie on the screen, so "Files of type" and
# Cancel can be reached. Before, the panel's size was held to the screen without its frame.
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

# on_screen <window> <what> <row>: the window with its frame lies on the screen; a window wider
# than the screen at its smallest is held at the screen's left.
on_screen() {
    local window=$1
    framed() { xprop -id "$window" _NET_FRAME_EXTENTS | grep -q '='; }
    eventually framed || fail "$3: openbox gave $2 no frame"
    sleep 0.5 # placed and sized
    local left right top bottom x y width height far
    read -r left right top bottom < <(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    read -r x y width height < <(geometry "$window")
    far=$((x + width + right))
    [ $((width + left + right)) -gt 1280 ] && far=1280
    [ $((x - left)) -ge 0 ] && [ $((y - top)) -ge 0 ] && [ "$far" -le 1280 ] &&
        [ $((y + height + bottom)) -le 800 ] ||
        fail "$3: the frame of $2 ($((x - left)), $((y - top))) to ($((x + width + right)), $((y + height + bottom))) is not on the 1280-by-800 screen"
}

# row <font in points> <scale factor>
row() {
    printf '[Appearance]\nstyle=Fusion\n[Fonts]\ngeneral="DejaVu Sans,%s,-1,5,50,0,0,0,0,0"\n' "$1" \
        >"$work/qt6ct/qt6ct.conf"
    HOME=$work/home QT_SCALE_FACTOR=$2 "$vurl" "$source/tests/app/brains/greeter.brn" >"$work/vurl.log" 2>&1 &
    local pid=$!
    pids+=($pid)
    eventually has_window "Vurl - Greeter" || fail "$1 pt, scale $2: no window"
    local main
    main=$(window_titled "Vurl - Greeter")
    on_screen "$main" "the window" "$1 pt, scale $2"
    xdotool windowfocus --sync "$main"
    xdotool key ctrl+l
    eventually has_window "Load Brain" || fail "$1 pt, scale $2: Ctrl+L showed no panel"
    on_screen "$(window_titled "Load Brain")" "the panel" "$1 pt, scale $2"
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
