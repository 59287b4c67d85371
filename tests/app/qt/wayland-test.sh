#!/usr/bin/env bash
# Which desktop vurl joins when both an X server (Xvfb) and a Wayland compositor (weston's
# headless back end) answer, as on a Wayland session that also runs XWayland. Each row
# starts vurl with a brain and waits for its window on the side it must choose: on Wayland,
# the window's title in the client's protocol log (WAYLAND_DEBUG); on X, a window of that
# title on the X server and no Wayland traffic at all.
# Usage: wayland-test.sh <vurl> <source folder>
set -euo pipefail
vurl=$1 source=$2

work=$(mktemp -d)
chmod 700 "$work"
test_name="wayland test"
source "$source/tests/app/qt/x-session.sh"

start_x 1024x768
[ -s "$work/display" ] || fail "Xvfb did not start"
weston --backend=headless-backend.so --socket=vurl-wayland --idle-time=0 --no-config \
    >"$work/weston.log" 2>&1 &
pids+=($!)
eventually test -S "$work/vurl-wayland" || fail "weston did not start"
export WAYLAND_DISPLAY=vurl-wayland

on_wayland() { grep -q 'xdg_toplevel@[0-9]*\.set_title("Vurl - Pebble")' "$work/vurl.log"; }
on_x() { [ -n "$(xdotool search --onlyvisible --name '^Vurl - Pebble$' | head -n 1)" ]; }

# row <name> <expected: wayland|x> <environment...>
row() {
    local name=$1 expected=$2
    shift 2
    env "$@" WAYLAND_DEBUG=client VURL_DISPLAY=desktop "$vurl" "$source/brains/pebble.brn" \
        </dev/null >"$work/vurl.log" 2>&1 &
    local pid=$!
    pids+=($pid)
    if [ "$expected" = wayland ]; then
        eventually on_wayland || fail "$name: no Wayland window"
        on_x && fail "$name: a window on X as well"
    else
        eventually on_x || fail "$name: no X window"
        grep -q 'wl_display' "$work/vurl.log" && fail "$name: it spoke Wayland"
    fi
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    eventually eval '! on_x' || fail "$name: the window stayed after vurl ended"
}

row "a Wayland session" wayland XDG_SESSION_TYPE=wayland
row "an X11 session" x XDG_SESSION_TYPE=x11
row "no session type" x -u XDG_SESSION_TYPE
row "the person's QT_QPA_PLATFORM on a Wayland session" x XDG_SESSION_TYPE=wayland QT_QPA_PLATFORM=xcb
row "the person's QT_QPA_PLATFORM on an X11 session" wayland XDG_SESSION_TYPE=x11 QT_QPA_PLATFORM=wayland
row "a Wayland session whose compositor is gone" x XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=gone-0
