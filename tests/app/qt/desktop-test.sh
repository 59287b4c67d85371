#!/usr/bin/env bash
# End to end on a real X server (Xvfb), as a person would use the program: start vurl with a
# brain, find the window by its title, type a line and Enter, read the answer back from the
# Computer field (selected with the mouse, read from the PRIMARY selection), then on a second
# instance with no brain press Enter, Escape the warning, and close both with their close boxes.
# The window has an icon for title bars and task bars. With "window-manager" it runs openbox on
# the server instead, opens File with Alt+F and chooses About there with its letter, and presses
# the maximize button twice: the window comes back to its first frame, laid out for it, and its
# button works. With "large-font" it gives Qt a person's 20-point font through the platform
# theme (qt6ct), as a desktop's settings do, under openbox: the window is larger in proportion,
# answers, and the maximize button brings it back to that larger first frame.
# Usage: desktop-test.sh <vurl> <XWindowTool> <source folder> [window-manager | large-font]
set -euo pipefail
vurl=$1 tool=$2 source=$3 mode=${4:-plain}

work=$(mktemp -d)
. "$(dirname "$0")/x-session.sh"
start_x 1024x768
# Qt's standard font and style, whatever desktop settings the test is run under.
unset QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE QT_FONT_DPI
export XDG_CONFIG_HOME=$work

if [ "$mode" = large-font ]; then
    mkdir -p "$work/qt6ct"
    printf '[Appearance]
style=Fusion
[Fonts]
general="DejaVu Sans,20,-1,5,50,0,0,0,0,0"
' \
        >"$work/qt6ct/qt6ct.conf"
    export QT_QPA_PLATFORMTHEME=qt6ct
fi
[ "$mode" = plain ] || start_openbox

"$vurl" "$source/tests/app/brains/greeter.brn" >"$work/first.log" 2>&1 &
first=$!; pids+=($first)
eventually has_window "Vurl - Greeter" || fail "no window titled \"Vurl - Greeter\""
window=$(window_titled "Vurl - Greeter")
eventually "$tool" icon "$window" || fail "the window has no icon (_NET_WM_ICON)"

if [ "$mode" = large-font ]; then
    frame() { xwininfo -id "$window" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
        /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'; }
    read -r x y width height < <(frame)
    [ "$x $y" = "200 200" ] || fail "the window is not at (200, 200) but at ($x, $y)"
    # 2.21 pixels a unit (31-pixel lines against the standard 14), within a pixel of 300 by 151.
    [ "$width" -ge 600 ] && [ $((width * 151 - height * 300)) -le 300 ] && [ $((height * 300 - width * 151)) -le 151 ] ||
        fail "at a 20-point font the window is ${width} by ${height}, not 300 by 151 enlarged in proportion"
    # Where the views are at this scale: the Computer field's middle and the button's, in units.
    at() { awk -v s="$(awk -v w="$width" 'BEGIN {print w / 300}')" -v u="$1" -v v="$2" \
        'BEGIN {printf "%d %d\n", 200 + u * s, 200 + v * s}'; }
    read -ra answer_at < <(at 200 38)
    read -ra button_at < <(at 150 134)
    xdotool windowfocus --sync "$window"
    xdotool type --delay 20 "hello"
    xdotool key Return
    eventually answer_is "Hello to you." || fail "no answer at the large font (selection: $("$tool" selection || true))"
    "$tool" maximize "$window"
    sleep 1
    eventually test "$(frame)" = "200 200 $width $height" || fail "after maximizing: $(frame), not 200 200 $width $height"
    xdotool windowfocus --sync "$window"
    read -ra user_at < <(at 200 68)
    xdotool mousemove "${user_at[@]}" click 1
    xdotool type --delay 20 "anything"
    xdotool mousemove "${button_at[@]}" click 1
    eventually answer_is "Tell me more." || fail "the button under (${button_at[*]}) did not answer"
    "$tool" close "$window"
    exit_status "$first" || fail "vurl exited with $?"
    echo "desktop test: passed (large font)"
    exit 0
fi

if [ "$mode" = window-manager ]; then
    at_first_frame() {
        local shown
        shown=$(xwininfo -id "$window")
        grep -q 'Absolute upper-left X: *200$' <<<"$shown" && grep -q 'Absolute upper-left Y: *200$' <<<"$shown" &&
            grep -q 'Width: *300$' <<<"$shown" && grep -q 'Height: *151$' <<<"$shown"
    }
    eventually at_first_frame || fail "the window is not at (200, 200), 300 by 151: $(xwininfo -id "$window")"
    # The first maximize comes from a size the person gave: the window manager's restore of it,
    # arriving after the zoom, must not undo the zoom either.
    xdotool windowsize "$window" 420 230
    resized() { xwininfo -id "$window" | grep -q 'Width: *420$'; }
    eventually resized || fail "the window did not take the size 420 by 230: $(xwininfo -id "$window")"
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
