#!/usr/bin/env python3
"""Pipes conversations into vurl's line mode and compares standard output, standard error
and the exit status exactly. Usage: line_mode_test.py <vurl binary>"""

import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
STEADY = os.path.join(HERE, "brains", "steady.brn")
EMPTY = os.path.join(HERE, "brains", "empty.brn")
MARKERLESS = os.path.join(HERE, "brains", "markerless.brn")


def title(text):
    return "--- title: %s ---\n" % text


def alert(kind, heading, text, buttons):
    return "--- %s: %s ---\n%s\n--- %s ---\n" % (kind, heading, text, " ".join(buttons))


def interpreter_error(text):
    return alert("warning", "Vurl", "INTERPRETER ERROR\n\n" + text, ["[Okay]"])


STEADY_TITLES = title("Vurl") + title("Vurl - Steady")
MISSING_MARKERS = (interpreter_error("Name marker not found: n>>")
                   + interpreter_error("Version marker not found: v>>")
                   + interpreter_error("Brain scripting language version not supported: "))
NO_BRAIN = alert("warning", "LoadWarning", "There is currently no brain loaded.", ["[Cancel]", "Load"])

# name, arguments, standard input, standard output, standard error
CASES = [
    ("conversation", [STEADY], b"hello\nrepeat\nwhat now?\nanything\n",
     "Computer: Hello from the fixture.\nComputer: Same again.\nComputer: No idea.\nComputer: Go on.\n",
     STEADY_TITLES),
    # The same answer twice is still two answers.
    ("repeated answer", [STEADY], b"repeat\nrepeat\n",
     "Computer: Same again.\nComputer: Same again.\n", STEADY_TITLES),
    # The quitting answer is printed, and nothing after it is typed.
    ("quit line ends the run", [STEADY], b"bye\nhello\n",
     "Computer: Goodbye from the fixture.\n", STEADY_TITLES),
    ("end of input quits", [STEADY], b"", "", STEADY_TITLES),
    ("last line without line feed", [STEADY], b"hello\nrepeat",
     "Computer: Hello from the fixture.\nComputer: Same again.\n", STEADY_TITLES),
    ("carriage returns stripped once", [STEADY], b"hello\r\nrepeat\r\r\n",
     "Computer: Hello from the fixture.\nComputer: Go on.\n", STEADY_TITLES),
    ("empty line", [STEADY], b"\nhello\n",
     "Computer: Go on.\nComputer: Hello from the fixture.\n", STEADY_TITLES),
    ("very long line", [STEADY], b"x" * 100000 + b"\nhello\n",
     "Computer: Go on.\nComputer: Hello from the fixture.\n", STEADY_TITLES),
    # The field holds text up to a NUL, as a C string does.
    ("line with NUL", [STEADY], b"hello\0 there\nrepeat\n",
     "Computer: Hello from the fixture.\nComputer: Same again.\n", STEADY_TITLES),
    # A boxed answer is an empty answer and a report.
    ("boxed answer", [STEADY], b"help\nhello\n",
     "Computer: \nComputer: Hello from the fixture.\n",
     STEADY_TITLES + interpreter_error("Say hello, repeat or bye.")),
    # The warning is answered with its Escape button (Cancel), so no panel opens.
    ("no brain", [], b"hello\nagain\n", "", title("Vurl") + NO_BRAIN + NO_BRAIN),
    ("empty brain", [EMPTY], b"hi\nhi\n", "Computer: \nComputer: \n",
     title("Vurl") + MISSING_MARKERS + title("Vurl - ")
     + interpreter_error("File is of zero length.") + interpreter_error("File is of zero length.")),
    ("brain without markers", [MARKERLESS], b"hi\n", "Computer: \n",
     title("Vurl") + MISSING_MARKERS + title("Vurl - ")
     + interpreter_error("Else marker not found: e>>")),
]


def main():
    vurl = sys.argv[1]
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    env.pop("VURL_DISPLAY", None)
    failures = 0
    for name, arguments, stdin, stdout, stderr in CASES:
        try:
            run = subprocess.run([vurl] + arguments, input=stdin, capture_output=True, env=env, timeout=30)
        except subprocess.TimeoutExpired:
            print("FAIL %s: no exit within 30 s" % name)
            failures += 1
            continue
        got = (run.returncode, run.stdout.decode(errors="replace"), run.stderr.decode(errors="replace"))
        if got != (0, stdout, stderr):
            failures += 1
            print("FAIL %s" % name)
            print("  exit status: %d (want 0)" % run.returncode)
            print("  stdout: %r\n    want: %r" % (got[1], stdout))
            print("  stderr: %r\n    want: %r" % (got[2], stderr))
        else:
            print("ok   %s" % name)

    # Forced line mode also works when standard input is a terminal-less file.
    run = subprocess.run([vurl, STEADY], input=b"hello\n", capture_output=True, timeout=30,
                         env=dict(env, VURL_DISPLAY="line"))
    if run.returncode != 0 or run.stdout != b"Computer: Hello from the fixture.\n":
        failures += 1
        print("FAIL VURL_DISPLAY=line: %d %r" % (run.returncode, run.stdout))
    # An unknown choice is refused in one line, before anything starts.
    run = subprocess.run([vurl, STEADY], input=b"hello\n", capture_output=True, timeout=30,
                         env=dict(env, VURL_DISPLAY="teletype"))
    if run.returncode != 2 or run.stdout or run.stderr.count(b"\n") != 1:
        failures += 1
        print("FAIL VURL_DISPLAY=teletype: %d %r %r" % (run.returncode, run.stdout, run.stderr))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
