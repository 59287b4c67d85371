#!/usr/bin/env python3
"""The real vurl program, at its start and at its end.
lines, terminal: the brain named on the command line. In the line mode (pipes) one that
  cannot be loaded ends the run at once with one line and status 1; in the full-screen
  display (tmux on a private socket) it is said in an alert and Vurl goes on; a pipe or a
  process substitution is read like a file; a read that fails part-way (an LD_PRELOAD shim)
  is never loaded as half a brain.
signals: a quit signal sent twice while a command that ignores it holds the terminal ends
  the full-screen display by that signal, with the terminal restored, never stopped.
memory, memory-terminal: under `ulimit -v` of every size, memory that runs out ends Vurl with one line,
  "vurl: out of memory", and status 1 (never an abort), in the line mode and in the
  full-screen display, whose terminal is put back first.
Usage: program_test.py <vurl binary> <read fault shim> lines|terminal|signals|memory|memory-terminal"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
GREETER = os.path.join(HERE, "brains", "greeter.brn")
sys.path.insert(0, os.path.dirname(HERE))
from tmux_session import DEADLINE, Failure, TmuxSession, shquote  # noqa: E402
TITLE = "--- title: Vurl ---\n"
GREETED = "--- title: Vurl ---\n--- title: Vurl - Greeter ---\n"


def environment(extra=None):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "VURL_DISPLAY")}
    # The shim comes before the sanitizer's runtime in the list of libraries.
    env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0"
    env.update(extra or {})
    return env


def as_nobody():
    """Drops root, whom no permission stops, for the row that needs a file it cannot read."""
    if os.geteuid() == 0:
        os.setgroups([])
        os.setgid(65534)
        os.setuid(65534)


def run_lines(command, env, lines=b"hello\n" * 50, shell=False, preexec=None):
    process = subprocess.run(command, input=lines, capture_output=True, env=env, shell=shell,
                             executable="/bin/bash" if shell else None, timeout=DEADLINE, preexec_fn=preexec)
    return process.returncode, process.stdout.decode(errors="replace"), process.stderr.decode(errors="replace")


def case_lines(vurl, shim):
    work = tempfile.mkdtemp(prefix="vurl-launch-")
    os.chmod(work, 0o755)
    try:
        folder = os.path.join(work, "folder.brn")
        os.mkdir(folder)
        huge = os.path.join(work, "huge.brn")
        with open(huge, "wb") as f:
            f.truncate(16 * 1024 * 1024 + 1)
        locked = os.path.join(work, "locked.brn")
        shutil.copy(GREETER, locked)
        os.chmod(locked, 0)
        faulty = os.path.join(work, "faulty.brn")
        shutil.copy(GREETER, faulty)
        fifo = os.path.join(work, "pipe.brn")
        os.mkfifo(fifo)
        fault = {"LD_PRELOAD": shim, "VURL_FAULT_FILE": "/faulty.brn"}
        failed = lambda name, reason: (1, "", TITLE + "vurl: %s: %s\n" % (name, reason))
        answered = (0, "Computer: Hello to you.\n" * 50, GREETED)
        q = shquote

        # name, shell command line, extra environment, (status, stdout, stderr), run as nobody
        rows = [
            ("loads", "%s %s" % (q(vurl), q(GREETER)), {}, answered, False),
            ("missing", "%s %s" % (q(vurl), q(work + "/missing.brn")), {},
             failed(work + "/missing.brn", "No such file or directory"), False),
            ("folder", "%s %s" % (q(vurl), q(folder)), {}, failed(folder, "Is a directory"), False),
            ("unreadable", "%s %s" % (q(vurl), q(locked)), {}, failed(locked, "Permission denied"), True),
            ("device", "%s /dev/zero" % q(vurl), {}, failed("/dev/zero", "not a file or a pipe"), False),
            ("over 16 MiB", "%s %s" % (q(vurl), q(huge)), {},
             failed(huge, "larger than 16 MiB, far more than any brain needs"), False),
            # Only the first brain named counts: a good second one does not save it.
            ("first of two", "%s %s %s" % (q(vurl), q(work + "/missing.brn"), q(GREETER)), {},
             failed(work + "/missing.brn", "No such file or directory"), False),
            ("process substitution", "%s <(cat %s)" % (q(vurl), q(GREETER)), {}, answered, False),
            ("process substitution over 16 MiB", "%s <(head -c 16777217 /dev/zero)" % q(vurl), {},
             (1, "", None), False),
            # The writer gives up after a while, so that a failing run leaves nothing behind.
            ("named pipe, writer later",
             "(sleep 0.3; timeout 10 sh -c 'cat \"$0\" > \"$1\"' %s %s) & %s %s" % (q(GREETER), q(fifo), q(vurl), q(fifo)),
             {}, answered, False),
            ("read fails part-way", "%s %s" % (q(vurl), q(faulty)), dict(fault, VURL_FAULT_FROM="40"),
             failed(faulty, "Input/output error"), False),
            ("read fails at once", "%s %s" % (q(vurl), q(faulty)), dict(fault, VURL_FAULT_FROM="0"),
             failed(faulty, "Input/output error"), False),
            # The shim itself leaves a file it lets be read whole alone.
            ("fault past the end", "%s %s" % (q(vurl), q(faulty)), dict(fault, VURL_FAULT_FROM="100000"),
             answered, False),
        ]
        failures = []
        for name, command, extra, expected, nobody in rows:
            if nobody and os.geteuid() == 0 and not os.access(vurl, os.X_OK, effective_ids=False):
                continue
            try:
                got = run_lines(command, environment(extra), shell=True, preexec=as_nobody if nobody else None)
            except subprocess.TimeoutExpired:
                failures.append("%s: no exit within %.0f s" % (name, DEADLINE))
                continue
            status, out, err = expected
            if got[0] != status or got[1] != out or (err is not None and got[2] != err):
                failures.append("%s: got %r, expected %r" % (name, got, expected))
        if failures:
            raise Failure("\n".join(failures))
    finally:
        shutil.rmtree(work, ignore_errors=True)



class Terminal(TmuxSession):
    """One vurl in its own tmux server; its exit status and standard error go to files."""

    def __init__(self, vurl, command_line, extra=None, directory=None):
        super().__init__("vurl-launch-tmux-")
        lines = ["unset DISPLAY WAYLAND_DISPLAY VURL_DISPLAY"]
        if directory:
            lines.append("cd %s" % shquote(directory))
        for name, value in environment(extra).items():
            if name in ("LD_PRELOAD", "VURL_FAULT_FILE", "VURL_FAULT_FROM", "ASAN_OPTIONS"):
                lines.append("export %s=%s" % (name, shquote(value)))
        lines += ["%s 2>%s" % (command_line % {"vurl": shquote(vurl)}, shquote(self.errors)), self.after_line,
                  "sleep 600"]
        self.start(lines, utf8=True)

    def words(self):
        """The screen as one line of words without the frames: an alert's text wraps in its box."""
        return " ".join(re.sub("[\u2500-\u257f]", " ", self.screen()).split())

    def wait_for(self, pattern, gone=False):
        end = time.monotonic() + DEADLINE
        while bool(re.search(pattern, self.words())) == gone:
            if time.monotonic() > end:
                raise Failure("%s %r; the screen:\n%s\nstderr: %r" % (
                    "still showing" if gone else "never showed", pattern, self.screen(), self.stderr()))
            time.sleep(0.05)

    def wait_for_either(self, pattern, kib):
        """Waits until `pattern` shows (True) or vurl has ended (False)."""
        end = time.monotonic() + DEADLINE
        while not os.path.exists(self.status):
            if re.search(pattern, self.words()):
                return True
            if time.monotonic() > end:
                raise Failure("ulimit -v %d: neither %r nor the end; the screen:\n%s" % (kib, pattern, self.screen()))
            time.sleep(0.05)
        return False

    def wait_for_exit(self, modes=False):
        """The exit status, and with modes=True also `stty -a` as the shell got the terminal back."""
        status, stty = super().wait_for_exit()
        return (status, stty) if modes else status


def case_terminal(vurl, shim):
    work = tempfile.mkdtemp(prefix="vurl-launch-")
    try:
        faulty = os.path.join(work, "faulty.brn")
        shutil.copy(GREETER, faulty)
        rows = [
            ("missing", "%(vurl)s " + shquote(work + "/missing.brn"), {}, "it does not exist."),
            ("folder", "%(vurl)s " + shquote(work), {}, "it is a folder."),
            ("read fails part-way", "%(vurl)s " + shquote(faulty),
             {"LD_PRELOAD": shim, "VURL_FAULT_FILE": "/faulty.brn", "VURL_FAULT_FROM": "40"}, "it could not be read."),
        ]
        for name, command_line, extra, reason in rows:
            term = Terminal(vurl, command_line, extra)
            try:
                name_shown = os.path.basename(faulty) if "faulty" in command_line else None
                term.wait_for(r"was not loaded: " + re.escape(reason))
                if name_shown:
                    term.wait_for(re.escape('The file "%s"' % name_shown))
                # Vurl goes on without a brain: the alert closes, the window stays.
                term.tmux("send-keys", "Enter")
                term.wait_for(r"was not loaded", gone=True)
                term.wait_for(r"Computer:")
                term.tmux("send-keys", "C-q")
                status = term.wait_for_exit()
                if status != 0 or term.stderr() != "":
                    raise Failure("%s: status %d, stderr %r" % (name, status, term.stderr()))
            except Failure as failure:
                raise Failure("%s: %s" % (name, failure))
            finally:
                term.close()
        # A process substitution in the full-screen display.
        term = Terminal(vurl, "%(vurl)s <(cat " + shquote(GREETER) + ")")
        try:
            term.wait_for(r"Vurl - Greeter")
            term.tmux("send-keys", "C-q")
            if term.wait_for_exit() != 0:
                raise Failure("process substitution: exit status not 0")
        finally:
            term.close()
    finally:
        shutil.rmtree(work, ignore_errors=True)


STUB = """n>> Stub
v>> 5.1
s>> run
r>> <sys> trap '' INT TERM HUP; echo $$ > command.pid; sleep 30
<<<
e>>
r>> Go on.
<<<
"""


def case_signals(vurl, shim):
    """In an interactive shell with job control, as a person runs vurl: the command has the
    terminal's foreground when the signals come."""
    for name in ("INT", "TERM", "HUP"):
        number = getattr(signal, "SIG" + name)
        work = tempfile.mkdtemp(prefix="vurl-signals-")
        socket = "vurl-signals-%d-%s" % (os.getpid(), os.path.basename(work))
        tmux = lambda *arguments: subprocess.run(["tmux", "-L", socket] + list(arguments), check=True,
                                                 capture_output=True, timeout=DEADLINE).stdout.decode(errors="replace")
        command_pid = os.path.join(work, "command.pid")
        try:
            with open(os.path.join(work, "stub.brn"), "w") as f:
                f.write(STUB)
            script = os.path.join(work, "shell.sh")
            with open(script, "w") as f:
                f.write("#!/bin/sh\nunset DISPLAY WAYLAND_DISPLAY VURL_DISPLAY\ncd %s\n" % shquote(work))
                f.write("PS1='$ ' exec bash --norc --noprofile -i\n")
            os.chmod(script, 0o755)
            tmux("-f", "/dev/null", "-u", "new-session", "-d", "-x", "80", "-y", "24", script)
            # A job of the shell's, whose status is kept even when a signal ended it (an
            # interactive bash would drop the rest of a line after a job's SIGINT).
            job = os.path.join(work, "job.sh")
            with open(job, "w") as f:
                f.write("sh -c 'echo $$ > vurl.pid; exec \"$0\" stub.brn' %s\n" % shquote(vurl))
                f.write("echo $? > status.tmp; stty -a >> status.tmp; mv status.tmp status\n")
            tmux("send-keys", "-l", "sh job.sh\n")
            wait_until(lambda: "User:" in tmux("capture-pane", "-p"), "no window", lambda: tmux("capture-pane", "-p"))
            tmux("send-keys", "-l", "run\r")
            wait_until(lambda: os.path.exists(command_pid), "the command never started", lambda: tmux("capture-pane", "-p"))
            with open(os.path.join(work, "vurl.pid")) as f:
                pid = int(f.read())
            os.kill(pid, number)
            time.sleep(0.3)  # the first asks to quit, which waits for the command
            os.kill(pid, number)
            status_file = os.path.join(work, "status")
            wait_until(lambda: os.path.exists(status_file), "vurl did not end", lambda: tmux("capture-pane", "-p"))
            with open(status_file) as f:
                status, _, modes = f.read().partition("\n")
            screen = tmux("capture-pane", "-p")
            if int(status) != 128 + number or "Stopped" in screen:
                raise Failure("SIG%s twice: status %s, not %d; the screen:\n%s" % (name, status, 128 + number, screen))
            if not (re.search(r"(^|\s)icanon\b", modes) and re.search(r"(^|\s)echo\b", modes)):
                raise Failure("SIG%s twice: terminal not restored: %s" % (name, modes))
        finally:
            # The command ignores the signals by design and outlives vurl: end it here.
            try:
                with open(command_pid) as f:
                    os.killpg(int(f.read()), signal.SIGKILL)
            except (OSError, ValueError):
                pass
            subprocess.run(["tmux", "-L", socket, "kill-server"], capture_output=True, timeout=DEADLINE)
            shutil.rmtree(work, ignore_errors=True)


def wait_until(condition, what, screen):
    end = time.monotonic() + DEADLINE
    while not condition():
        if time.monotonic() > end:
            raise Failure("%s within %.0f s; the screen:\n%s" % (what, DEADLINE, screen()))
        time.sleep(0.05)


OUT_OF_MEMORY = "vurl: out of memory\n"


def big_brain(folder):
    """A brain of about 16 MiB, whose two readings and loaded copy need some 50 MB."""
    path = os.path.join(folder, "big.brn")
    with open(path, "w") as f:
        f.write("n>> Big\nv>> 5.1\n")
        f.write("".join("s>> stim%d\nr>> resp %d %s\n<<<\n" % (i, i, "x" * 60) for i in range(170000)))
        f.write("e>>\nr>> fallback\n<<<\n")
    return path


def limited(kib, command):
    return "ulimit -v %d; %s" % (kib, command)


def smallest_limit(vurl, brain, start=8000, step=4000):
    """The smallest `ulimit -v` (KiB, in steps) under which the line mode answers from `brain`."""
    for kib in range(start, 400000, step):
        status, out, _ = run_lines(limited(kib, "%s %s" % (shquote(vurl), shquote(brain))), environment(),
                                   lines=b"hello\n", shell=True)
        if status == 0 and out.startswith("Computer: "):
            return kib
    return None


def case_memory(vurl, shim, terminal=False):
    # A sanitizer's runtime reserves terabytes of addresses: no limit fits it.
    if run_lines(limited(400000, "%s --version" % shquote(vurl)), environment(), shell=True)[0] != 0:
        print("cannot run under ulimit -v (a sanitizer build?)")
        raise SystemExit(77)
    work = tempfile.mkdtemp(prefix="vurl-memory-")
    try:
        big = big_brain(work)
        # The line mode at every size from too small to start to enough for the big brain.
        low = smallest_limit(vurl, GREETER)
        high = smallest_limit(vurl, big, start=low)
        if low is None or high is None:
            raise Failure("no limit under 400 MB let vurl answer")
        ran_out = 0
        for kib in range(low, high + 1, 2000):
            status, out, err = run_lines(limited(kib, "%s %s" % (shquote(vurl), shquote(big))), environment(),
                                         lines=b"stim5\n", shell=True)
            if status == 0 and out.startswith("Computer: resp 5 "):
                continue
            if status != 1 or not err.endswith(OUT_OF_MEMORY) or err.count("vurl:") != 1:
                raise Failure("ulimit -v %d: status %d, stderr %r" % (kib, status, err[-300:]))
            ran_out += 1
        if ran_out == 0:
            raise Failure("memory never ran out between %d and %d KiB" % (low, high))

        # The full-screen display with a small brain, then the big one chosen in the panel.
        if not terminal:
            return
        # Every run ends loaded or with the one line and the terminal put back, whether
        # memory ran out before the window showed or on loading the big brain after.
        ran_out_after_showing = False
        for kib in range(low, high + 1, 4000):
            term = Terminal(vurl, limited(kib, "%(vurl)s " + shquote(GREETER)), directory=work)
            try:
                shown = term.wait_for_either(r"Vurl - Greeter", kib)
                loaded = False
                if shown:
                    term.tmux("send-keys", "C-l")
                    term.wait_for(r"big\.brn")
                    term.tmux("send-keys", "-l", big + "\r")
                    loaded = term.wait_for_either(r"Vurl - Big", kib)
                if loaded:
                    continue  # it had enough
                status, modes = term.wait_for_exit(modes=True)
                screen = term.screen()
                if status != 1 or term.stderr() != OUT_OF_MEMORY:
                    raise Failure("ulimit -v %d: status %d, stderr %r" % (kib, status, term.stderr()))
                if not (re.search(r"(^|\s)icanon\b", modes) and re.search(r"(^|\s)echo\b", modes)) or "File" in screen:
                    raise Failure("ulimit -v %d: terminal not put back: %s\n%s" % (kib, modes, screen))
                ran_out_after_showing = ran_out_after_showing or shown
            finally:
                term.close()
        if not ran_out_after_showing:
            raise Failure("the full-screen display never ran out of memory loading the big brain")
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    vurl, shim, case = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), sys.argv[3]
    if case in ("terminal", "signals", "memory-terminal") and shutil.which("tmux") is None:
        print("tmux is not installed")
        return 77
    try:
        {"lines": case_lines, "terminal": case_terminal, "signals": case_signals, "memory": case_memory,
         "memory-terminal": lambda vurl, shim: case_memory(vurl, shim, terminal=True)}[case](
            vurl, shim)
    except Failure as failure:
        print("FAILED: %s" % failure)
        return 1
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
