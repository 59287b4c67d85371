# Shared by the desktop end-to-end scripts (sourced): a private Xvfb server with openbox managing
# it, waits with deadlines, and finding windows by title. The caller sets `work` (a scratch folder
# removed on exit), and `tool` (XWindowTool) and `test_name` (what a failure starts with) where it uses them.

pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

# What the programs printed goes with a failure: the folder holding it is removed on exit.
fail() {
    echo "${test_name:-desktop test}: $*" >&2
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

# start_x <width>x<height>: Xvfb picks a free display number and writes it to the descriptor we
# give it. -noreset: an X server resets when its last client leaves, and a program connecting
# during the reset is refused; every xdotool poll here is such a last client.
start_x() {
    Xvfb -noreset -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    pids+=($!)
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    export DISPLAY=:$(cat "$work/display")
    unset WAYLAND_DISPLAY QT_QPA_PLATFORM
    export XDG_RUNTIME_DIR=$work
}

# Openbox keeps its own log under HOME's .cache: it gets the scratch folder, so the HOME that
# Vurl runs with stays as Vurl leaves it.
start_openbox() {
    HOME=$work openbox --sm-disable >"$work/openbox.log" 2>&1 &
    pids+=($!)
    wm_ready() { xprop -root -notype _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
    eventually wm_ready || fail "openbox did not start"
}

# The Computer field of a window at (200, 200): the field right of its label. A caller whose
# window is laid out larger sets answer_at.
answer_at=(350 238)
answer_is() {
    xdotool mousemove "${answer_at[@]}" click --repeat 3 --delay 60 1
    [ "$("$tool" selection)" = "$1" ]
}

# geometry <window>: "left top width height" of its client area on the screen.
geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
        /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }'
}
