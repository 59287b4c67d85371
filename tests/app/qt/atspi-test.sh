#!/usr/bin/env bash
# Text from assistive tools, for real through the accessibility bus (AT-SPI), on Xvfb with
# openbox: as an on-screen keyboard or speech input does, SetTextContents and InsertText put
# text in the User field, Enter is pressed, and the Computer field answers that text. Then the
# load panel is closed every way a person closes it, and each time the bus reports the User
# field focused again, and what is typed goes there.
# Runs itself again inside a D-Bus session of its own, where the accessibility bus is started.
# Usage: atspi-test.sh <vurl> <XWindowTool> <source folder> <at-spi-bus-launcher>
set -euo pipefail
vurl=$(realpath "$1") tool=$2 source=$3 launcher=$4
if [ -z "${VURL_ATSPI_SESSION:-}" ]; then
    VURL_ATSPI_SESSION=1 exec dbus-run-session -- "$0" "$@"
fi
here=$(realpath "$(dirname "$0")")

work=$(mktemp -d)
. "$here/x-session.sh"
start_x 1024x768
unset QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE QT_FONT_DPI
export XDG_CONFIG_HOME=$work
# Qt serves the bus without waiting for a screen reader to ask.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
start_openbox
"$launcher" --launch-immediately >"$work/atspi.log" 2>&1 &
pids+=($!)

# The panel opens in the current folder: the sample brains'.
cd "$source/brains"
"$vurl" "$source/tests/app/brains/greeter.brn" >"$work/vurl.log" 2>&1 &
pids+=($!)
eventually has_window "Vurl - Greeter" || fail "no window titled \"Vurl - Greeter\""
xdotool windowfocus --sync "$(window_titled "Vurl - Greeter")"
bus() { timeout 20 /usr/bin/python3 "$here/atspi-input.py" "$@"; }

# row: name, what is typed and what the bus does, the User field's text it must give and the
# answer to it (each unlike the row's before, so an answer left from there does not pass).
rows=(
    "set contents|set hello|hello|Hello to you."
    "set over typing|type goodbye;set what?|what?|I cannot say."
    "insert after typing|type hel;insert 3 lo|hello|Hello to you."
    "insert before typing|type at?;insert 0 wh|what?|I cannot say."
)
for row in "${rows[@]}"; do
    IFS='|' read -r name steps shown answer <<<"$row"
    IFS=';' read -ra actions <<<"$steps"
    for action in "${actions[@]}"; do
        read -ra words <<<"$action"
        if [ "${words[0]}" = type ]; then
            xdotool type --delay 10 "${words[1]}"
        else
            got=$(bus "${words[@]}") || fail "$name: the bus refused ${words[*]}"
        fi
    done
    [ "$got" = "$shown" ] || fail "$name: the User field shows \"$got\", not \"$shown\""
    xdotool key Return
    answered() { [ "$(bus answer)" = "$answer" ]; }
    eventually answered || fail "$name: the Computer field answers \"$(bus answer)\", not \"$answer\""
done
# row: name, the keys pressed once Ctrl+L has opened the panel (words are typed), the title then.
rows=(
    "the completer's choice|peb Down Return|Vurl - Pebble"
    "Escape|Escape|Vurl - Pebble"
    "the name typed whole|juniper.brn Return|Vurl - Juniper"
    "Escape with the completer up|peb Escape Escape|Vurl - Juniper"
    "the window manager's close|alt+F4|Vurl - Juniper"
)
main=$(window_titled "Vurl - Greeter")
for row in "${rows[@]}"; do
    IFS='|' read -r name keys title <<<"$row"
    xdotool key ctrl+l
    eventually has_window "Load Brain" || fail "$name: no panel"
    xdotool windowfocus --sync "$(window_titled "Load Brain")"
    for key in $keys; do
        case $key in
        *[A-Z]* | *+*) xdotool key "$key" ;;
        *) xdotool type --delay 20 "$key" ;;
        esac
        sleep 0.3 # the completer's list comes up after a moment
    done
    eventually no_window "Load Brain" || fail "$name: the panel stays"
    eventually has_window "$title" || fail "$name: the window is not titled \"$title\""
    focused() { [ "$(bus focused)" = yes ]; }
    eventually focused || fail "$name: the User field has no focus"
    xdotool type --delay 10 "typed"
    typed() { [ "$(bus user)" = typed ]; }
    eventually typed || fail "$name: typing shows \"$(bus user)\" in the User field"
    bus set "" >/dev/null
done
[ "$(window_titled "Vurl - Juniper")" = "$main" ] || fail "the panel did not load into the same window"
echo "accessibility test: passed"
