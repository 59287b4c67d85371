"""One program in a terminal of its own, for the tests that drive vurl in a real terminal:
tmux on a private socket runs a shell script, send-keys types, capture-pane reads the screen.
The script writes the program's exit status, then the terminal's modes as the shell got them
back (`stty -a`), into a file once the program has ended."""

import os
import shutil
import subprocess
import tempfile
import time

DEADLINE = 20.0  # seconds for anything to happen; the sanitizer builds are slow


class Failure(Exception):
    pass


def shquote(text):
    return "'" + text.replace("'", "'\\''") + "'"


class TmuxSession:
    """A scratch folder and a tmux server of its own; `start` runs the script in it. Use it
    in a `with` block, which ends the server and removes the folder."""

    def __init__(self, prefix):
        self.work = tempfile.mkdtemp(prefix=prefix)
        self.socket = "%s%d-%s" % (prefix, os.getpid(), os.path.basename(self.work))
        self.status = os.path.join(self.work, "status")
        self.errors = os.path.join(self.work, "stderr")
        # The shell line that records the status and the modes, after the program's line.
        self.after_line = "echo \"$?\" >%s.tmp; stty -a >>%s.tmp 2>&1; mv %s.tmp %s" % ((shquote(self.status),) * 4)

    def start(self, script_lines, columns=80, rows=24, utf8=False):
        """Runs the script made of `script_lines` in a terminal of `columns` by `rows`."""
        script = os.path.join(self.work, "run.sh")
        with open(script, "w") as f:
            f.write("#!/bin/bash\n" + "".join(line + "\n" for line in script_lines))
        os.chmod(script, 0o755)
        self.tmux("-f", "/dev/null", *(["-u"] if utf8 else []), "new-session", "-d", "-x", str(columns), "-y",
                  str(rows), script, env=dict(os.environ, TERM="screen"))
        self.tmux("set-option", "-g", "status", "off")

    def tmux(self, *arguments, env=None):
        return subprocess.run(["tmux", "-L", self.socket] + list(arguments), check=True, capture_output=True,
                              env=env, timeout=DEADLINE).stdout.decode(errors="replace")

    def screen(self):
        return self.tmux("capture-pane", "-p")

    def stderr(self):
        try:
            with open(self.errors) as f:
                return f.read()
        except OSError:
            return ""

    def wait_for_exit(self):
        """The exit status and `stty -a` after the program ended."""
        end = time.monotonic() + DEADLINE
        while not os.path.exists(self.status):
            if time.monotonic() > end:
                raise Failure("vurl did not exit; the screen:\n%s\nstderr:\n%s" % (self.screen(), self.stderr()))
            time.sleep(0.05)
        with open(self.status) as f:
            status, _, modes = f.read().partition("\n")
        return int(status), modes

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True, timeout=DEADLINE)
        shutil.rmtree(self.work, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()
