#!/usr/bin/env bash
# Fast typing on a real X server (Xvfb with openbox), through XTEST as auto-typers and barcode
# scanners type: lines typed with xdotool as fast as it goes, then in bursts, each reach the
# brain whole and in its own line. The brain writes the number of every line it is given to a
# log, and "wrong" for any other line; it runs a command for each, so it answers slower than
# the keys come.
# Usage: typing-test.sh <vurl> <XWindowTool>
set -euo pipefail
vurl=$1 tool=$2

work=$(mktemp -d)
. "$(dirname "$0")/x-session.sh"
start_x 1024x768
unset QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE QT_FONT_DPI
export XDG_CONFIG_HOME=$work
start_openbox

lines=120
{
    printf 'n>> Echo\nv>> 5.1\n\n'
    for i in $(seq 0 $((lines - 1))); do
        printf 's>> l%d %s x%d\nr>> <sys> echo %d >> %s/answered\n<<<\n\n' \
            "$i" "$(printf '%x' $((i * 7919 % 65536)) | tr 0-9 g-p)" "$i" "$i" "$work"
    done
    printf 'e>>\nr>> <sys> echo wrong >> %s/answered\n<<<\n' "$work"
} >"$work/echo.brn"
# The lines, each ended by a carriage return, which xdotool types as Return.
sed -n 's/^s>> \(.*\)$/\1/p' "$work/echo.brn" | tr '\n' '\r' >"$work/keys"

type_all() { xdotool type --delay 0 --file "$work/keys"; }
type_bursts() {
    local keys; keys=$(cat "$work/keys")
    for ((at = 0; at < ${#keys}; at += 20)); do xdotool type --delay 0 "${keys:at:20}"; sleep 0.02; done
}

for way in type_all type_bursts; do
    rm -f "$work/answered"
    "$vurl" "$work/echo.brn" >"$work/vurl.log" 2>&1 &
    pid=$!; pids+=($pid)
    eventually has_window "Vurl - Echo" || fail "no window titled \"Vurl - Echo\""
    window=$(window_titled "Vurl - Echo")
    xdotool windowfocus --sync "$window"
    "$way"
    all_answered() { [ "$(wc -l <"$work/answered")" -ge "$lines" ]; }
    eventually all_answered || fail "$way: $(wc -l <"$work/answered" 2>/dev/null || echo 0) of $lines lines answered"
    [ "$(cat "$work/answered")" = "$(seq 0 $((lines - 1)))" ] ||
        fail "$way: lines answered wrong: $(grep -c wrong "$work/answered") wrong, in order: $(tr '\n' ' ' <"$work/answered")"
    kill "$pid"; wait "$pid" 2>/dev/null || true
done
echo "typing test: passed"
