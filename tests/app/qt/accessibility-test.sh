#!/usr/bin/env bash
# What a screen reader is told about Vurl, on a private X server with openbox and a D-Bus
# session of its own (its accessibility bus with it): accessibility-test.py reads the events
# from the bus as a screen reader does. With "orca", Debian's screen reader runs as well and
# what it speaks (its debug log, with speech going nowhere) must hold each answer once and
# each alert's title and message.
# Usage: accessibility-test.sh <vurl> <source folder> [orca]
set -euo pipefail
vurl=$1 source=$2 mode=${3:-bus}
here=$(cd "$(dirname "$0")" && pwd)

# The accessibility bus belongs to a D-Bus session: a private one, so no other desktop on this
# machine hears the test, nor the test it. The services the session starts (the accessibility
# bus's own daemon) keep their sockets in the runtime folder they start with, and Orca its
# settings under HOME: both are the test's own from the start.
if [ -z "${VURL_A11Y_SESSION:-}" ]; then
    work=$(mktemp -d)
    chmod 700 "$work"
    export work HOME=$work XDG_RUNTIME_DIR=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data \
        XDG_CACHE_HOME=$work/cache
    exec env VURL_A11Y_SESSION=1 dbus-run-session -- "$0" "$@"
fi

. "$here/x-session.sh"
start_x 1024x768
unset QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE QT_FONT_DPI QT_LINUX_ACCESSIBILITY_ALWAYS_ON QT_ACCESSIBILITY
start_openbox

if [ "$mode" = orca ]; then
    # Orca refuses to start beside another Orca of the same user anywhere on the machine (such
    # as this test run by another build at the same time): a minute for that one to end.
    for _ in $(seq 600); do pgrep -u "$(id -u)" -x orca >/dev/null || break; sleep 0.1; done
    orca --debug-file="$work/orca-debug" >"$work/orca.log" 2>&1 &
    orca=$!; pids+=($orca)
    # Orca greets, then reads the window that appears: time to start, and to speak each time.
    sleep 3
    kill -0 "$orca" 2>/dev/null || fail "Orca did not start: $(cat "$work/orca.log")"
    export VURL_A11Y_READING=2
fi

python=python3
python3 -c 'import pyatspi' 2>/dev/null || python=/usr/bin/python3
"$python" "$here/accessibility-test.py" "$vurl" "$source" || fail "the accessibility bus told a screen reader the wrong things"

if [ "$mode" = orca ]; then
    # Orca writes its whole log when it is told to stop.
    kill -INT "$orca"
    exit_status "$orca" >/dev/null || true
    "$python" "$here/accessibility-test.py" speech "$work/orca-debug" >"$work/speech"
    # The answers come before the Tab keys, after which Orca reads the fields as they get the focus.
    sed '/^tab $/,$d' "$work/speech" >"$work/answers"
    said() { [ "$(grep -cxF -- "$1" "$work/answers")" = "$2" ] || fail "Orca said \"$1\" $(grep -cxF -- "$1" "$work/answers") times, not $2: $(cat "$work/speech")"; }
    said "Hello to you." 2
    said "Tell me more." 1
    # Each alert as it appears: the word "alert" and its title, then its message.
    after() { grep -A1 -xF -- "$1" "$work/speech" | tail -n 1 | grep -qF -- "$2" || fail "Orca did not say \"$2\" after \"$1\": $(cat "$work/speech")"; }
    after "alert Vurl." "A box for you."
    after "alert AboutInfo." "Vurl (a chat program"
    after "alert LoadWarning." "There is currently no brain loaded."
    echo "accessibility test: Orca spoke every answer once and every alert"
fi
