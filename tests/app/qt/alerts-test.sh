#!/usr/bin/env bash
# Every kind of alert Vurl shows, closed every way a person can, on Xvfb with openbox: its
# button (clicked), Escape, the window manager's close request (what the title bar's X sends),
# Alt+F4 (openbox's own binding) and its window destroyed by another program (XDestroyWindow,
# as `xdotool windowclose` does), which answers as a close. Afterwards nothing is left
# waiting: the window answers the next line, and Ctrl+Q ends Vurl with status 0. Vurl runs
# with a fresh HOME, in which nothing may appear. With "small" it runs on a 640-by-480 screen instead and shows a box of
# 3,000 words and one of a 2,000-character word: each fits the screen and its button closes it.
# With a screenshot folder, the small screen is shot with each box (docs/screenshots/box-of-*.png).
# Usage: alerts-test.sh <vurl> <XWindowTool> [small [screenshot folder]]
set -euo pipefail
vurl=$1 tool=$2 mode=${3:-table} shots=${4:-}
work=$(mktemp -d)
. "$(dirname "$0")/x-session.sh"

export HOME=$work/home
mkdir "$HOME"
unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME XDG_STATE_HOME
brains=$work/brains
mkdir "$brains"
fallbacks=$'e>>\nr>> Tell me more.\n<<<\n\ne?>\nr>> I cannot say.\n<<<\n'
words=$(for i in $(seq 3000); do printf 'word%d ' "$i"; done)
long=$(head -c 2000 /dev/zero | tr '\0' x)
printf 'n>> Boxes\nv>> 5.1\n\ns>> hello\nr>> Hello to you.\n<<<\n\ns>> box\nr>> <b> A box for you.\n<<<\n\ns>> words\nr>> <b> %s\n<<<\n\ns>> word\nr>> <b> %s\n<<<\n\n%s' \
    "$words" "$long" "$fallbacks" >"$brains/boxes.brn"
# An unsupported language version: one report as it loads, and the brain answers all the same.
printf 'n>> Old\nv>> 4\n\ns>> hello\nr>> Hello to you.\n<<<\n\n%s' "$fallbacks" >"$brains/old.brn"

# An alert is a window that is transient for the main one; the main window is not.
alert_titled() {
    local id
    for id in $(xdotool search --onlyvisible --name "^$1\$"); do
        xprop -id "$id" WM_TRANSIENT_FOR | grep -q 'window id' && { echo "$id"; return 0; }
    done
    return 1
}
main_titled() {
    local id
    for id in $(xdotool search --onlyvisible --name "^$1\$"); do
        xprop -id "$id" WM_TRANSIENT_FOR | grep -q 'window id' || { echo "$id"; return 0; }
    done
    return 1
}
no_alert() { ! alert_titled "$1" >/dev/null; }

# Clicks the alert's last button, which sits in its bottom right corner.
click_last_button() {
    local x y w h
    read -r x y w h < <(geometry "$1")
    xdotool mousemove $((x + w - 45)) $((y + h - 24)) click 1
}

# start <log name> [brain]: starts vurl; sets `vurl_pid`.
start() {
    "$vurl" "${@:2}" >"$work/$1.log" 2>&1 &
    vurl_pid=$!
    pids+=($vurl_pid)
}

quit_with_ctrl_q() { # <main window>
    xdotool windowfocus --sync "$1"
    xdotool key ctrl+q
    exit_status "$vurl_pid" || fail "Ctrl+Q: vurl exited with $?"
}

if [ "$mode" = small ]; then
    start_x 640x480
    start_openbox
    start small "$brains/boxes.brn"
    eventually main_titled "Vurl - Boxes" || fail "no window titled \"Vurl - Boxes\""
    main=$(main_titled "Vurl - Boxes")
    for line in words word; do
        xdotool windowfocus --sync "$main"
        xdotool type --delay 20 "$line"
        xdotool key Return
        eventually alert_titled Vurl || fail "\"$line\" shows no box"
        box=$(alert_titled Vurl)
        sleep 0.5 # placed by the window manager
        read -r x y w h < <(geometry "$box")
        [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le 640 ] && [ $((y + h)) -le 480 ] ||
            fail "the \"$line\" box is off the 640-by-480 screen: $w by $h at ($x, $y)"
        [ -z "$shots" ] || import -window root "$shots/box-of-$line.png"
        click_last_button "$box"
        eventually no_alert Vurl || fail "the \"$line\" box's button is not where a person can click it"
    done
    xdotool windowfocus --sync "$main"
    xdotool type --delay 20 hello
    xdotool key Return
    eventually answer_is "Hello to you." || fail "the window does not answer after the boxes"
    quit_with_ctrl_q "$main"
    echo "desktop test: passed (boxes on a small screen)"
    exit 0
fi

start_x 1024x768
start_openbox

# Each kind: the brain it starts with, the main window's title once the alert has gone, how it
# is raised, the alert's title.
kinds=(
    "about|boxes.brn|Vurl - Boxes|key ctrl+a|AboutInfo"
    "warning||Vurl|key Return|LoadWarning"
    "report|old.brn|Vurl - Old||Vurl"
    "box|boxes.brn|Vurl - Boxes|type box|Vurl"
)
ways=(button escape close alt+f4 destroyed)

for kind in "${kinds[@]}"; do
    IFS='|' read -r name brain title raise alert_title <<<"$kind"
    for way in "${ways[@]}"; do
        row="$name, $way"
        start "$name-$way" ${brain:+"$brains/$brain"}
        # Before the report's alert goes, the window is still titled "Vurl".
        eventually main_titled "$([ "$name" = report ] && echo Vurl || echo "$title")" || fail "$row: no window"
        main=$(main_titled "$([ "$name" = report ] && echo Vurl || echo "$title")")
        if [ -n "$raise" ]; then
            xdotool windowfocus --sync "$main"
            if [ "$raise" = "type box" ]; then xdotool type --delay 20 box; xdotool key Return; else xdotool $raise; fi
        fi
        eventually alert_titled "$alert_title" || fail "$row: no alert titled $alert_title"
        box=$(alert_titled "$alert_title")
        sleep 0.3 # mapped and placed by the window manager
        case $way in
            button) click_last_button "$box" ;;
            escape) xdotool windowfocus --sync "$box" key Escape ;;
            close) "$tool" close "$box" ;;
            alt+f4) xdotool windowfocus --sync "$box" key alt+F4 ;;
            destroyed) xdotool windowclose "$box" ;;
        esac
        eventually no_alert "$alert_title" || fail "$row: the alert is still up"
        if [ "$name" = warning ] && [ "$way" = button ]; then
            # Its last button is Load: the panel opens, and is cancelled.
            eventually has_window "Load Brain" || fail "$row: Load opened no panel"
            xdotool windowfocus --sync "$(window_titled "Load Brain")" key Escape
            eventually no_window "Load Brain" || fail "$row: Escape left the panel up"
        else
            sleep 0.3
            no_window "Load Brain" || fail "$row: the close answered the warning as Load"
        fi
        main=$(main_titled "$title")
        xdotool windowfocus --sync "$main"
        if [ "$name" = warning ]; then
            # Without a brain the window answers Enter with the warning again.
            xdotool key Return
            eventually alert_titled LoadWarning || fail "$row: the window does not answer Enter"
            xdotool windowfocus --sync "$(alert_titled LoadWarning)" key Escape
            eventually no_alert LoadWarning || fail "$row: the second warning does not go"
        else
            xdotool type --delay 20 hello
            xdotool key Return
            eventually answer_is "Hello to you." || fail "$row: the window does not answer (selection: $("$tool" selection || true))"
        fi
        quit_with_ctrl_q "$main"
    done
done

written=$(find "$HOME" -mindepth 1)
[ -z "$written" ] || fail "files appeared in the fresh HOME: $written"
echo "desktop test: passed (every alert closed every way)"
