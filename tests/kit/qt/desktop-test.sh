#!/usr/bin/env bash
# End to end on a real X server (Xvfb), as a person would use the program: start vurl with a
# brain, find the window by its title, type a line and Enter, read the answer back from the
# Computer field (selected with the mouse, read from the PRIMARY selection), then on a second
# instance with no brain press Enter, Escape the warning, and close both with their close boxes.
# The window has an icon for title bars and task bars. With "window-manager" it runs openbox on
# the server instead, opens File with Alt+F and chooses About there with its letter, and presses
# the maximize button twice: the window comes back to its first frame, laid out for it, and its
# button works.
# Usage: desktop-test.sh <vurl> <XWindowTool> <source folder> [window-manager]
set -euo pipefail
vurl=$1 tool=$2 source=$3 mode=${4:-plain}

pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
work=$(mktemp -d)
trap cleanup EXIT

# Xvfb picks a free display number and writes it to the descriptor we give it. -noreset:
# an X server resets when its last client leaves, and a program connecting during the reset
# is refused; every xdotool poll here is such a last client.
Xvfb -noreset -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$work/display")
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
# Qt's standard font and style, whatever desktop settings the test is run under.
unset QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE QT_FONT_DPI
export XDG_RUNTIME_DIR=$work XDG_CONFIG_HOME=$work

# What the programs printed goes with a failure: the folder holding it is removed on exit.
fail() {
    echo "desktop test: $*" >&2
    for log in "$work"/*.log; do [ -s "$log" ] && { echo "--- $(basename "$log"):"; cat "$log"; } >&2; done
    exit 1
}

# Waits up to ten seconds for `command` to succeed.
eventually() {
    for _ in $(seq 100); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
    return 1
}
window_titled() { xdotool search --onlyvisible --name "^$1\$" | head -n 1; }
has_window() { [ -n "$(window_titled "$1")" ]; }
no_window() { [ -z "$(window_titled "$1")" ]; }

# Waits up to five seconds for the process to end by itself; its exit status, else 124.
exit_status() {
    local pid=$1
    for _ in $(seq 50); do
        if ! kill -0 "$pid" 2>/dev/null; then wait "$pid"; return $?; fi
        sleep 0.1
    done
    return 124
}

# The Computer field: the client area is at (200, 200), the field right of its label.
answer_is() {
    xdotool mousemove 350 238 click --repeat 3 --delay 60 1
    [ "$("$tool" selection)" = "$1" ]
}

if [ "$mode" = window-manager ]; then
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    pids+=($!)
    wm_ready() { xprop -root -notype _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
    eventually wm_ready || fail "openbox did not start"
fi

"$vurl" "$source/tests/app/brains/greeter.brn" >"$work/first.log" 2>&1 &
first=$!; pids+=($first)
eventually has_window "Vurl - Greeter" || fail "no window titled \"Vurl - Greeter\""
window=$(window_titled "Vurl - Greeter")
eventually "$tool" icon "$window" || fail "the window has no icon (_NET_WM_ICON)"

if [ "$mode" = window-manager ]; then
    at_first_frame() {
        local shown
        shown=$(xwininfo -id "$window")
        grep -q 'Absolute upper-left X: *200$' <<<"$shown" && grep -q 'Absolute upper-left Y: *200$' <<<"$shown" &&
            grep -q 'Width: *300$' <<<"$shown" && grep -q 'Height: *151$' <<<"$shown"
    }
    eventually at_first_frame || fail "the window is not at (200, 200), 300 by 151: $(xwininfo -id "$window")"
    for press in "hello:Hello to you." "anything:Tell me more."; do
        "$tool" maximize "$window"
        # Let the window manager's maximize and the zoom's answer to it both happen, and the
        # frame stay put a while, before clicking where the button must be.
        sleep 1
        eventually at_first_frame || fail "after maximizing for ${press%%:*}: $(xwininfo -id "$window")"
        sleep 0.5
        at_first_frame || fail "the frame moved again after maximizing: $(xwininfo -id "$window")"
        # The views follow the frame too: the button is where a 300-by-151 window has it.
        xdotool windowfocus --sync "$window"
        xdotool type --delay 20 "${press%%:*}"
        xdotool mousemove 350 334 click 1
        eventually answer_is "${press#*:}" ||
            fail "the button under (350, 334) did not answer ${press%%:*} (selection: $("$tool" selection || true))"
    done
    # Alt+F opens File over the User field, and A there chooses About; the line typed before
    # is then answered as it was typed, with no "f" in it.
    xdotool windowfocus --sync "$window"
    xdotool mousemove 350 268 click 1 # into the User field
    xdotool type --delay 20 "hello"
    xdotool key alt+f
    sleep 0.5
    xdotool key a
    eventually has_window AboutInfo || fail "Alt+F and A showed no About box"
    xdotool windowfocus --sync "$(window_titled AboutInfo)"
    xdotool key Return
    eventually no_window AboutInfo || fail "Enter does not close the About box"
    xdotool windowfocus --sync "$window"
    xdotool key Return
    eventually answer_is "Hello to you." || fail "the line typed before Alt+F changed (selection: $("$tool" selection || true))"
    "$tool" close "$window"
    exit_status "$first" || fail "vurl exited with $?"
    echo "desktop test: passed (window manager)"
    exit 0
fi

xdotool windowfocus --sync "$window"
xdotool type --delay 20 "hello"
xdotool key Return
eventually answer_is "Hello to you." || fail "the Computer field does not show \"Hello to you.\" (selection: $("$tool" selection || true))"

"$vurl" >"$work/second.log" 2>&1 &
second=$!; pids+=($second)
eventually has_window "Vurl" || fail "the second instance shows no window titled \"Vurl\""
window2=$(window_titled "Vurl")
xdotool windowfocus --sync "$window2"
xdotool key Return
eventually has_window "LoadWarning" || fail "Enter without a brain shows no warning"
xdotool windowfocus --sync "$(window_titled LoadWarning)"
xdotool key Escape
eventually no_window "LoadWarning" || fail "Escape does not close the warning"

"$tool" close "$window2"
exit_status "$second" || fail "the second instance exited with $?: $(cat "$work/second.log")"
"$tool" close "$window"
exit_status "$first" || fail "the first instance exited with $?: $(cat "$work/first.log")"
echo "desktop test: passed"
