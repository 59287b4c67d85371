#!/usr/bin/env python3
"""vurl --trace and vurl --watch as an author runs them, in the line mode.

Usage: live_loop_test.py VURL VURL_BRAIN BRAINS_FOLDER
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

VURL, VURL_BRAIN, BRAINS = sys.argv[1:4]
failures = []


def check(name, ok, detail=""):
    if not ok:
        failures.append(f"{name}: {detail}")
        print(f"FAIL {name}: {detail}", file=sys.stderr)


def environment():
    env = dict(os.environ, VURL_DISPLAY="line", LC_ALL="C.UTF-8")
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    return env


# Lines whose trace must name what `vurl-brain why` names: a row per phase and shape.
TRACE_ROWS = [
    ("exact", "hello"),
    ("exact, folded", "HELLO"),
    ("exact, no response", "quiet"),
    ("partial, several responses on one line", "my garden grows"),
    ("partial question, after a wide character", "are you naïve?"),
    ("else", "xyzzy"),
    ("statement partial not tried for a question", "garden?"),
    ("no else block for a question", "why?"),
]


def trace_agrees_with_why():
    brain = os.path.join(BRAINS, "traced.brn")
    lines = [line for _, line in TRACE_ROWS]
    # The draw changes with the second: several runs meet several draws of each block.
    for run in range(3):
        done = subprocess.run([VURL, "--trace", brain], input="\n".join(lines) + "\n", capture_output=True,
                              text=True, env=environment(), timeout=30)
        check("trace: exit status", done.returncode == 0, done.stderr)
        answers = [line for line in done.stdout.splitlines()]
        traces = [line for line in done.stderr.splitlines() if line.startswith("vurl: trace: ")]
        check("trace: standard output is answers only",
              all(a.startswith("Computer: ") for a in answers) and len(answers) == len(lines), done.stdout)
        check("trace: one line per answer", len(traces) == len(lines), done.stderr)
        for (name, line), answer, trace in zip(TRACE_ROWS, answers, traces):
            why = json.loads(subprocess.run([VURL_BRAIN, "why", "--format=json", brain, line],
                                            capture_output=True, text=True, check=True).stdout)
            answer = answer[len("Computer: "):]
            if why["block"] is None:
                expected = f"vurl: trace: {why['phase']}, no block answers"
            else:
                place = f"{brain}:{why['block']['line']}"
                drawn = [c for c in why["candidates"] if c["answer"] == answer]
                if not why["candidates"]:
                    expected = f"vurl: trace: {why['phase']} {place}, no response"
                elif len(drawn) != 1:
                    check(f"trace {name}: answer among the candidates", False, answer)
                    continue
                else:
                    expected = f"vurl: trace: {why['phase']} {place}, response {brain}:{drawn[0]['line']}"
            check(f"trace {name} (run {run})", trace == expected, f"{trace!r} != {expected!r}")
        time.sleep(1.1 if run < 2 else 0)


def no_trace_without_the_option():
    brain = os.path.join(BRAINS, "traced.brn")
    done = subprocess.run([VURL, brain], input="hello\n", capture_output=True, text=True, env=environment(),
                          timeout=30)
    check("no --trace: no trace", "trace:" not in done.stderr, done.stderr)


trace_agrees_with_why()
no_trace_without_the_option()

if failures:
    print(f"{len(failures)} failure(s)", file=sys.stderr)
    sys.exit(1)
print("ok")
