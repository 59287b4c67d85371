#!/usr/bin/env python3
"""vurl --trace and vurl --watch as an author runs them, in the line mode.

Usage: live_loop_test.py VURL VURL_BRAIN BRAINS_FOLDER
"""

import json
import os
import queue
import subprocess
import sys
import tempfile
import threading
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


def brain(name, answer, version="v>> 5.1\n"):
    return f"n>> {name}\n{version}\ns>> hello\nr>> {answer}\n<<<\n\ne>>\nr>> Else from {name}.\n<<<\n"


class Conversation:
    """A vurl in the line mode whose standard input stays open, read as it answers."""

    def __init__(self, arguments):
        self.process = subprocess.Popen([VURL] + arguments, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True, env=environment())
        self.answers = queue.Queue()
        self.errors = []
        self.lock = threading.Lock()
        threading.Thread(target=self._read_answers, daemon=True).start()
        threading.Thread(target=self._read_errors, daemon=True).start()

    def _read_answers(self):
        for line in self.process.stdout:
            self.answers.put(line.rstrip("\n"))

    def _read_errors(self):
        for line in self.process.stderr:
            with self.lock:
                self.errors.append(line.rstrip("\n"))

    def say(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()
        try:
            return self.answers.get(timeout=10)
        except queue.Empty:
            return "<no answer>"

    def error_text(self):
        with self.lock:
            return "\n".join(self.errors)

    def wait_for(self, text, timeout=5.0):
        """Whether `text` shows on standard error within `timeout` seconds."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if text in self.error_text():
                return True
            time.sleep(0.02)
        return False

    def end(self):
        self.process.stdin.close()
        self.process.wait(timeout=10)
        return self.process.returncode


def save_by_rename(path, text):
    temporary = path + ".new"
    with open(temporary, "w") as file:
        file.write(text)
    os.rename(temporary, path)


def alert_for(path):
    """The report a load of `path` makes when it starts Vurl, as the open panel's load makes it."""
    done = subprocess.run([VURL, path], input="", capture_output=True, text=True, env=environment(), timeout=30)
    start = done.stderr.find("--- warning:")
    return done.stderr[start:].strip() if start >= 0 else "<no alert: " + done.stderr + ">"


def watch_follows_saves(folder):
    path = os.path.join(folder, "live.brn")
    with open(path, "w") as file:
        file.write(brain("Ada", "Hello from Ada."))
    talk = Conversation(["--watch", path])
    check("watch: the brain loads at the start", talk.say("hello") == "Computer: Hello from Ada.")

    # A write in place.
    with open(path, "w") as file:
        file.write(brain("Bea", "Hello from Bea."))
    check("watch: a write in place loads", talk.wait_for("--- title: Vurl - Bea ---"), talk.error_text())
    check("watch: the new brain answers", talk.say("hello") == "Computer: Hello from Bea.")

    # An editor's save: a new file renamed over the old one.
    save_by_rename(path, brain("Cal", "Hello from Cal."))
    check("watch: a rename over loads", talk.wait_for("--- title: Vurl - Cal ---"), talk.error_text())
    check("watch: the renamed brain answers", talk.say("hello") == "Computer: Hello from Cal.")

    # Caught half-written: the first half alone would be reported (no version line).
    whole = brain("Dee", "Hello from Dee.")
    with open(path, "w") as file:
        file.write(whole[:8])
        file.flush()
        time.sleep(0.5)
        file.write(whole[8:])
    check("watch: the whole file loads", talk.wait_for("--- title: Vurl - Dee ---"), talk.error_text())
    check("watch: the half file is never loaded", "Version marker not found" not in talk.error_text(),
          talk.error_text())
    check("watch: the whole brain answers", talk.say("hello") == "Computer: Hello from Dee.")

    # A brain with problems is reported as a load from the panel reports it, and answers.
    broken = os.path.join(folder, "broken.brn")
    with open(broken, "w") as file:
        file.write(brain("Eve", "Hello from Eve.", version=""))
    before = len(talk.error_text())
    save_by_rename(path, open(broken).read())
    # Lines keep coming while the save settles and its alert is up.
    for _ in range(4):
        answer = talk.say("hello")
        check("watch: answers go on during a load", answer in ("Computer: Hello from Dee.", "Computer: Hello from Eve."),
              answer)
        time.sleep(0.06)
    check("watch: a brain with problems loads", talk.wait_for("--- title: Vurl - Eve ---"), talk.error_text())
    time.sleep(0.2)
    reported = talk.error_text()[before:]
    check("watch: its report is the panel's", alert_for(broken) in reported, reported)
    check("watch: the brain with problems answers", talk.say("hello") == "Computer: Hello from Eve.")

    # A file that cannot be taken is reported, and the brain loaded before goes on answering.
    with open(path, "wb") as file:
        file.truncate(16 * 1024 * 1024 + 1)
    check("watch: a file too large is reported",
          talk.wait_for('The file "live.brn" was not loaded: it is larger than 16 MiB'), talk.error_text())
    check("watch: the brain before still answers", talk.say("hello") == "Computer: Hello from Eve.")

    # Removed, then written again.
    os.remove(path)
    time.sleep(0.3)
    with open(path, "w") as file:
        file.write(brain("Fay", "Hello from Fay."))
    check("watch: a brain written again after removal loads", talk.wait_for("--- title: Vurl - Fay ---"),
          talk.error_text())
    check("watch: and answers", talk.say("hello") == "Computer: Hello from Fay.")
    check("watch: the conversation ends as usual", talk.end() == 0)


def nothing_reloads_without_watch(folder):
    path = os.path.join(folder, "still.brn")
    with open(path, "w") as file:
        file.write(brain("Gus", "Hello from Gus."))
    talk = Conversation([path])
    check("no --watch: the brain loads", talk.say("hello") == "Computer: Hello from Gus.")
    save_by_rename(path, brain("Hal", "Hello from Hal."))
    check("no --watch: a save loads nothing", not talk.wait_for("Hal", timeout=1.0), talk.error_text())
    check("no --watch: the first brain answers", talk.say("hello") == "Computer: Hello from Gus.")
    talk.end()


def watch_of_a_missing_folder():
    done = subprocess.run([VURL, "--watch=/nonexistent-vurl-folder/x.brn"], input="", capture_output=True,
                          text=True, env=environment(), timeout=30)
    check("watch: a folder that is not there is said",
          "vurl: cannot watch /nonexistent-vurl-folder: No such file or directory" in done.stderr, done.stderr)


def wrong_command_lines():
    try_help = "Try 'vurl --help' for more information.\n"
    rows = [
        ("a value for --trace", ["--trace=yes"], "vurl: option '--trace' takes no value\n"),
        ("--watch without a brain", ["--watch"], "vurl: option '--watch' requires an argument\n"),
        ("--watch with an empty name", ["--watch="], "vurl: --watch takes a brain file, not ''\n"),
        ("--watch of standard input", ["--watch", "-"], "vurl: --watch takes a brain file, not '-'\n"),
    ]
    for name, arguments, complaint in rows:
        done = subprocess.run([VURL] + arguments, input="", capture_output=True, text=True, env=environment(),
                              timeout=30)
        check(f"usage: {name}", (done.returncode, done.stdout, done.stderr) == (2, "", complaint + try_help),
              repr((done.returncode, done.stdout, done.stderr)))


wrong_command_lines()
trace_agrees_with_why()
no_trace_without_the_option()
with tempfile.TemporaryDirectory() as folder:
    watch_follows_saves(folder)
    nothing_reloads_without_watch(folder)
watch_of_a_missing_folder()

if failures:
    print(f"{len(failures)} failure(s)", file=sys.stderr)
    sys.exit(1)
print("ok")
