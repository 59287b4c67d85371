#!/usr/bin/python3
"""What a screen reader is told about Vurl, read from the accessibility bus (AT-SPI) as Orca
reads it: every answer is a notification shown once, named by the answer, while the focus
stays in the User field; every alert appears as an alert named by its title and described by
its message. Run by accessibility-test.sh inside a D-Bus session of its own, with an X server
and a window manager; the keys are pressed with xdotool.

Usage: accessibility-test.py <vurl> <source folder>"""

import os
import queue
import subprocess
import sys
import threading
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Gio, GLib  # noqa: E402
import pyatspi  # noqa: E402

vurl, source = sys.argv[1], sys.argv[2]  # or "speech" and Orca's debug log
heard = queue.Queue()  # (type, detail1, role, name, description), as the events arrived
failures = []
# With a screen reader listening too, the time it is given to speak before the next key.
reading = float(os.environ.get("VURL_A11Y_READING", "0"))


def listen(event):
    try:
        source_ = event.source
        heard.put((event.type, event.detail1, source_.getRole(), source_.name or "", source_.description or ""))
    except GLib.Error:
        pass  # an object gone before it could be asked


def on_main(task):
    """Runs `task` on the thread of the accessibility loop and returns what it returns."""
    done = queue.Queue()

    def run():
        try:
            done.put((task(), None))
        except Exception as error:  # handed to the caller
            done.put((None, error))
        return False

    GLib.idle_add(run)
    result, error = done.get(timeout=10)
    if error:
        raise error
    return result


def focused():
    """Role and name of the object with the focus in Vurl, as a screen reader finds it."""

    def find():
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is None or app.name != "Vurl":
                continue
            # In the active window: each Vurl keeps a focused field in its own.
            for window in app:
                if window is None or not window.getState().contains(pyatspi.STATE_ACTIVE):
                    continue
                found = pyatspi.findDescendant(window, lambda o: o.getState().contains(pyatspi.STATE_FOCUSED))
                if found is not None:
                    return (found.getRole(), found.name)
        return None

    return on_main(find)


def window_roles(title):
    """The roles of Vurl's top-level objects named `title`, as a screen reader lists windows."""

    def find():
        desktop = pyatspi.Registry.getDesktop(0)
        return [window.getRole() for app in desktop if app is not None and app.name == "Vurl"
                for window in app if window is not None and window.name == title]

    return on_main(find)


def collect(seconds):
    """Every event heard for `seconds`."""
    got, until = [], time.monotonic() + seconds
    while True:
        left = until - time.monotonic()
        if left <= 0:
            return got
        try:
            got.append(heard.get(timeout=left))
        except queue.Empty:
            return got


def wait_for(matches, seconds=10):
    """The events heard until one matches (it last), or None after `seconds`."""
    got, until = [], time.monotonic() + seconds
    while time.monotonic() < until:
        try:
            event = heard.get(timeout=max(0.01, until - time.monotonic()))
        except queue.Empty:
            break
        got.append(event)
        if matches(event):
            return got
    return None


def notices(events):
    return [e[3] for e in events if e[0] == "object:state-changed:showing" and e[1] == 1
            and e[2] == pyatspi.ROLE_NOTIFICATION]


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


def window_of(title):
    for _ in range(100):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                               capture_output=True, text=True).stdout.split()
        if found:
            return found[0]
        time.sleep(0.1)
    raise RuntimeError(f"no window titled {title!r}")


def check(condition, message):
    if not condition:
        failures.append(message)
        print(f"accessibility test: {message}", file=sys.stderr)


def user_field_has_focus(row, seconds=0):
    """Checks that the User field has the focus, or gets it within `seconds`."""
    until = time.monotonic() + seconds
    while focused() != (pyatspi.ROLE_TEXT, "User: ") and time.monotonic() < until:
        time.sleep(0.1)
    check(focused() == (pyatspi.ROLE_TEXT, "User: "), f"{row}: the focus is on {focused()}, not the User field")


def answers(window):
    # A line, its answer; the same answer twice is said twice.
    rows = [("hello", "Hello to you."), ("hello", "Hello to you."), ("anything", "Tell me more.")]
    for line, answer in rows:
        xdotool("windowfocus", "--sync", window)
        xdotool("type", "--delay", "20", line)
        xdotool("key", "Return")
        got = wait_for(lambda e: notices([e]) != [])
        check(got is not None, f"{line}: no notification for the answer {answer!r}")
        said = notices((got or []) + collect(1.0 + reading))  # and nothing more after it
        check(said == [answer], f"{line}: the notifications said {said}, not [{answer!r}] once")
        user_field_has_focus(line)


def tabs(window):
    # Down the window as it reads, then round to the top: the Computer field is above the User field.
    order = [(pyatspi.ROLE_PUSH_BUTTON, "(Press Enter)"), (pyatspi.ROLE_TEXT, "Computer: "),
             (pyatspi.ROLE_TEXT, "User: ")]
    xdotool("windowfocus", "--sync", window)
    for expected in order:
        xdotool("key", "Tab")
        until = time.monotonic() + 5
        while focused() != expected and time.monotonic() < until:
            time.sleep(0.1)
        check(focused() == expected, f"Tab went to {focused()}, not {expected}")


def alerts(window, title, rows):
    for keys, name, message, closing in rows:
        xdotool("windowfocus", "--sync", window)
        for command in keys:
            xdotool(*command.split())
        got = wait_for(lambda e: e[0] == "window:activate" and e[2] == pyatspi.ROLE_ALERT)
        check(got is not None, f"{keys}: no alert appeared (heard {collect(0)})")
        if got:
            _, _, _, shown_name, shown_message = got[-1]
            check(shown_name == name, f"{keys}: the alert is named {shown_name!r}, not {name!r}")
            check(shown_message.startswith(message),
                  f"{keys}: the alert's description is {shown_message!r}, not {message!r}")
            role, button = focused() or (None, None)
            check(role == pyatspi.ROLE_PUSH_BUTTON, f"{keys}: the focus is on {role} {button!r}, not a button")
        time.sleep(reading)
        xdotool("windowfocus", "--sync", window_of(name))
        xdotool("key", closing)
        wait_for(lambda e: e[0] == "window:activate" and e[3] == title)
        collect(0.5)
        user_field_has_focus(keys)


def start(*arguments):
    process = subprocess.Popen([vurl, *arguments], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=open(os.path.join(os.environ["work"], "vurl.log"), "a"))
    return process


def script():
    processes = []
    try:
        greeter = start(os.path.join(source, "tests/app/brains/greeter.brn"))
        processes.append(greeter)
        window = window_of("Vurl - Greeter")
        xdotool("windowfocus", "--sync", window)
        user_field_has_focus("the window opened", 10)
        # A frame, as Orca expects of a program's window: it then says the title on focus.
        roles = window_roles("Vurl - Greeter")
        check(roles == [pyatspi.ROLE_FRAME], f"the window's roles are {roles}, not [frame]")
        opened = collect(1.0)
        check(notices(opened) == [], f"the window said {notices(opened)} before any answer")
        answers(window)
        tabs(window)
        alerts(window, "Vurl - Greeter", [
            (["type box", "key Return"], "Vurl", "INTERPRETER ERROR", "Return"),
            (["key ctrl+a"], "AboutInfo", "Vurl (a chat program", "Escape"),
        ])
        # Without a brain, Enter warns.
        empty = start()
        processes.append(empty)
        xdotool("windowfocus", "--sync", window_of("Vurl"))
        user_field_has_focus("the second window opened", 10)
        alerts(window_of("Vurl"), "Vurl", [(["key Return"], "LoadWarning", "There is currently no brain loaded.",
                                             "Escape")])
    except Exception as error:
        failures.append(str(error))
        print(f"accessibility test: {error}", file=sys.stderr)
    finally:
        for process in processes:
            process.terminate()
            process.wait(timeout=10)
        GLib.idle_add(pyatspi.Registry.stop)


def speech(log):
    """Prints what Orca's debug log says it spoke, one utterance a line (a line break in one
    as " / ")."""
    utterances, current = [], None
    marker = " - SPEECH OUTPUT: '"
    with open(log, errors="replace") as lines:
        for line in lines:
            line = line.rstrip("\n")
            if current is None:
                if marker in line:
                    current = line.split(marker, 1)[1]
                else:
                    continue
            else:
                current += " / " + line.strip()
            # An utterance ends with its quote, then the voice it was spoken in.
            for end in ("'{", "' {"):
                if end in current:
                    utterances.append(current.split(end, 1)[0])
                    current = None
                    break
    for utterance in utterances:
        print(utterance)


def main():
    # What a screen reader does as it starts: Qt's programs then speak AT-SPI.
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)
    bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                  GLib.Variant("(ssv)", ("org.a11y.Status", "ScreenReaderEnabled", GLib.Variant("b", True))),
                  None, Gio.DBusCallFlags.NONE, -1, None)
    # The name and the focus too, as a screen reader listens for them: the bus's cache of names
    # and states follows only what someone listens for.
    pyatspi.Registry.registerEventListener(listen, "object:state-changed:showing", "window:activate",
                                           "object:property-change:accessible-name",
                                           "object:state-changed:focused")
    threading.Thread(target=script, daemon=True).start()
    pyatspi.Registry.start()
    if failures:
        sys.exit(1)
    print("accessibility test: passed")


if sys.argv[1] == "speech":
    speech(sys.argv[2])
else:
    main()
