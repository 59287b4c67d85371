#!/usr/bin/env bash
# The maximize of a Wayland compositor, which Vurl takes as its zoom box: weston runs nested on
# a private Xvfb server (its X11 back end), so xdotool's keys reach weston's seat as a keyboard,
# and vurl is a native Wayland client of it. weston's Super+Shift+M maximizes the window with
# the keyboard focus; the compositor then holds the window to the maximized size exactly and
# ends a client that shows another. Each maximize must be answered by leaving the maximized
# state and coming back to the window's first size (read from the client's protocol log,
# WAYLAND_DEBUG), vurl going on; an alert maximized the same way must not end it either, and
# the window must still take what is typed ("bye" ends it with status 0). The window opens as on
# X, 300 by 151 at the standard font.
# Usage: wayland-zoom-test.sh <vurl> <source folder>
set -euo pipefail
vurl=$1 source=$2

work=$(mktemp -d)
chmod 700 "$work"
test_name="wayland zoom test"
source "$source/tests/app/qt/x-session.sh"

export HOME=$work
start_x 1280x800
[ -s "$work/display" ] || fail "Xvfb did not start"
weston --backend=x11-backend.so --width=1280 --height=800 --socket=vurl-wayland --idle-time=0 --no-config \
    >"$work/weston.log" 2>&1 &
pids+=($!)
eventually test -S "$work/vurl-wayland" || fail "weston did not start"
# Qt's standard font and style on Wayland.
unset QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE QT_FONT_DPI QT_SCALE_FACTOR
export WAYLAND_DISPLAY=vurl-wayland QT_QPA_PLATFORM=wayland XDG_SESSION_TYPE=wayland
# Weston's window has the X server's focus under the pointer.
xdotool mousemove 1270 790

WAYLAND_DEBUG=client "$vurl" "$source/tests/app/brains/greeter.brn" </dev/null >"$work/vurl.log" 2>&1 &
vurl_pid=$!
pids+=($vurl_pid)
log=$work/vurl.log
titled() { grep -q "set_title(\"$1\")" "$log"; }
eventually titled "Vurl - Greeter" || fail "no Wayland window titled \"Vurl - Greeter\""
# The main window is the first toplevel; its size is what its xdg_surface last set.
toplevel=$(grep -o -m 1 'get_toplevel(new id xdg_toplevel@[0-9]*)' "$log" | grep -o '[0-9]*')
surface=$(grep -o -m 1 'xdg_surface@[0-9]*\.get_toplevel' "$log" | grep -o '[0-9]*')
main=$(grep -o "get_xdg_surface(new id xdg_surface@$surface, wl_surface@[0-9]*)" "$log" | grep -o '[0-9]*)$' | tr -d ')')
geometry() { grep -o "xdg_surface@$surface\.set_window_geometry([0-9, ]*)" "$log" | tail -n 1 | grep -o '[0-9]*, [0-9]*)$'; }
maximizes() { grep -c "xdg_toplevel@$toplevel\.configure(1280, " "$log" || true; }
alive() { kill -0 "$vurl_pid" 2>/dev/null || fail "vurl ended after $1 (status $(wait "$vurl_pid"; echo $?))"; }
eventually geometry || fail "the window never set its size"
first=$(geometry)
# 300 by 151 as on X at the standard font, with the 3-pixel sides and 30-pixel title bar of
# the frame Qt draws itself on weston.
[ "$first" = "306, 184)" ] || fail "the window is ${first%)} with its frame, not 306, 184 (300 by 151 as on X)"

# weston's keys go to the window once it has the keyboard.
enters() { grep -c "wl_keyboard@[0-9]*\.enter([0-9]*, wl_surface@$main," "$log" || true; }
has_keyboard() { [ "$(enters)" -gt 0 ]; }
eventually has_keyboard || fail "the window never got the keyboard"

for press in first second; do
    before=$(maximizes)
    xdotool key super+shift+m
    maximized() { [ "$(maximizes)" -gt "$before" ]; }
    eventually maximized || fail "the $press Super+Shift+M did not maximize the window"
    back() { [ "$(geometry)" = "$first" ]; }
    eventually back || { alive "the $press maximize"; fail "after the $press maximize the window is $(geometry), not $first"; }
    sleep 1
    alive "the $press maximize"
    back || fail "the window moved off its first size after the $press maximize: $(geometry)"
done

# An alert of a fixed size, maximized: it takes the compositor's size and Enter still answers it.
xdotool key ctrl+a
eventually titled AboutInfo || fail "Ctrl+A showed no About box"
sleep 0.5
xdotool key super+shift+m
sleep 1
alive "the About box was maximized"
entered=$(enters)
xdotool key Return
# weston gives the keys back to the window once the box's closing has faded out.
focused() { [ "$(enters)" -gt "$entered" ]; }
eventually focused || fail "the window did not get the keyboard back after the About box"
# The keyboard comes back with the box's fade still running; on a loaded machine give it time.
sleep 0.5
xdotool type --delay 30 bye
xdotool key Return
for _ in $(seq 300); do kill -0 "$vurl_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$vurl_pid" 2>/dev/null && fail "\"bye\" did not end vurl: the window no longer takes what is typed"
wait "$vurl_pid" || fail "vurl exited with $?"
grep -q 'wl_display@1.error' "$log" && fail "a protocol error: $(grep 'wl_display@1.error' "$log")"
echo "wayland zoom test: passed"
