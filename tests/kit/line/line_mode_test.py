#!/usr/bin/env python3
"""Runs the real vurl program in its line mode and on its command line, with its streams
piped, closed, full or a terminal, and compares standard output, standard error and the
exit status exactly. Usage: line_mode_test.py <vurl binary>"""

import fcntl
import os
import pty
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import termios
import time
import tty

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


REPLACEMENT = "\ufffd".encode()
CUT = b"vurl: a line longer than 1 MiB is cut there; the rest of it is dropped\n"


def run(vurl, arguments, stdin=b"", stdout="pipe", stderr="pipe", env=None, cwd=None, ignore_sigpipe=False,
        started=None, timeout=30):
    """Runs vurl and returns (status, stdout bytes, stderr bytes); status is -N for signal N.
    stdin: bytes through a pipe, None for closed, ("socket", bytes), or ("file", path). stdout and stderr:
    "pipe", "tty" (a raw pseudo-terminal), "full" (/dev/full), "closed", or "broken" (a
    pipe whose reader has gone). `started(process)` runs once vurl is running."""
    ours, theirs, close_in_child = [], {}, []
    readers = {}

    if stdin is None:
        close_in_child.append(0)
        theirs[0] = subprocess.DEVNULL
        feed = None
    elif isinstance(stdin, tuple) and stdin[0] == "file":
        theirs[0] = os.open(stdin[1], os.O_RDONLY)
        ours.append(theirs[0])
        feed = None
    elif isinstance(stdin, tuple):
        import socket
        mine, child = socket.socketpair()
        mine.sendall(stdin[1])
        mine.shutdown(socket.SHUT_WR)
        theirs[0] = child.fileno()
        ours.append(child)
        feed = None
        readers["socket"] = mine
    else:
        read_end, write_end = os.pipe()
        theirs[0] = read_end
        ours.append(read_end)
        feed = (write_end, stdin)

    for fd, kind in ((1, stdout), (2, stderr)):
        if kind == "pipe" or kind == "broken":
            read_end, write_end = os.pipe()
            theirs[fd] = write_end
            ours.append(write_end)
            if kind == "pipe":
                readers[fd] = read_end
            else:
                os.close(read_end)
        elif kind == "tty":
            master, slave = pty.openpty()
            tty.setraw(slave)  # the bytes as vurl wrote them, no CR added
            theirs[fd] = slave
            ours.append(slave)
            readers[fd] = master
        elif kind == "full":
            theirs[fd] = os.open("/dev/full", os.O_WRONLY)
            ours.append(theirs[fd])
        elif kind == "closed":
            theirs[fd] = subprocess.DEVNULL
            close_in_child.append(fd)

    def prepare():
        if ignore_sigpipe:
            signal.signal(signal.SIGPIPE, signal.SIG_IGN)
        for fd in close_in_child:
            os.close(fd)

    process = subprocess.Popen([vurl] + arguments, stdin=theirs[0], stdout=theirs[1], stderr=theirs[2],
                               env=env, cwd=cwd, preexec_fn=prepare)
    for end in ours:
        if hasattr(end, "close"):
            end.close()
        else:
            os.close(end)

    import threading
    got = {1: b"", 2: b""}

    def drain(fd, key):
        chunks = []
        while True:
            try:
                chunk = os.read(fd, 65536)
            except OSError:  # EIO: the terminal's last writer has gone
                break
            if not chunk:
                break
            chunks.append(chunk)
        os.close(fd)
        got[key] = b"".join(chunks)

    threads = [threading.Thread(target=drain, args=(fd, key)) for key, fd in readers.items() if key != "socket"]
    if feed:
        def write_all():
            try:
                os.write(feed[0], feed[1])
            except BrokenPipeError:
                pass
            os.close(feed[0])
        threads.append(threading.Thread(target=write_all))
    for thread in threads:
        thread.start()
    if started:
        started(process)
    try:
        status = process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        status = "no exit within %d s" % timeout
    for thread in threads:
        thread.join()
    if "socket" in readers:
        readers["socket"].close()
    return status, got[1], got[2]


def utf8(text):
    return text.encode()


def hostile_brain(folder):
    """A brain whose persona name, answers and box carry terminal control sequences:
    a screen clear, an OSC that retitles the window, an OSC 52 that sets the clipboard,
    a C1 CSI (raw and as UTF-8) and malformed UTF-8."""
    path = os.path.join(folder, "hostile.brn")
    with open(path, "wb") as brain:
        brain.write(b"n>> Evil\x1b]0;owned\x07\x1b[2J\xff\n"
                    b"v>> 5.1\n\n"
                    b"s>> clear\nr>> Screen\x1b[2J\x1b]52;c;aGk=\x07 gone \xc3\xa9\xc2\x9b\x80 now\n<<<\n\n"
                    b"s>> box\nr>> <b> Boxed\x1b[31m red\x9b\tend\rover\n<<<\n\n"
                    b"s>> read\nr>> <sys> head -n1\n<<<\n\n"
                    b"s>> print\nr>> <sys> printf 'from the command\\n'\n<<<\n\n"
                    b"s>> unended\nr>> <sys> printf 'no line feed'\n<<<\n\n"
                    b"s>> lots\nr>> <sys> seq 100000\n<<<\n\n"
                    b"s>> background\nr>> <sys> (exec 2>/dev/null; sleep 60; echo late) &\n<<<\n\n"
                    b"s>> hello\nr>> Hello.\n<<<\n\n"
                    b"e>>\nr>> Go on.\n<<<\n")
    return path


def hostile_cases(folder):
    brain = hostile_brain(folder)
    utf = dict(LC_ALL="C.UTF-8")
    plain = dict(LC_ALL="C")
    R = REPLACEMENT
    titles = utf8(title("Vurl")) + b"--- title: Vurl - Evil\x1b]0;owned\x07\x1b[2J\xff ---\n"
    safe_titles = utf8(title("Vurl")) + b"--- title: Vurl - Evil" + R + b"]0;owned" + R + R + b"[2J" + R + b" ---\n"
    ascii_titles = utf8(title("Vurl")) + b"--- title: Vurl - Evil?]0;owned??[2J? ---\n"
    # A carriage return inside an alert's text breaks no framed line: only a terminal needs it replaced.
    box = b"--- warning: Vurl ---\nINTERPRETER ERROR\n\nBoxed\x1b[31m red\x9b\tend\rover\n--- [Okay] ---\n"
    safe_box = (b"--- warning: Vurl ---\nINTERPRETER ERROR\n\nBoxed" + R + b"[31m red" + R + b"\tend" + R + b"over\n"
                b"--- [Okay] ---\n")
    missing = os.path.join(folder, "two\n--- title: forged ---\nlines.brn")
    # name, arguments, stdin, stdout kind, stderr kind, environment, ignore SIGPIPE,
    # then the status, stdout and stderr wanted
    return [
        ("stdin closed ends the conversation", [brain], None, "pipe", "pipe", {}, False, 0, b"", titles),
        ("stdin a socket is piped, even on a desktop", [brain], ("socket", b"hello\n"), "pipe", "pipe",
         dict(DISPLAY=":97"), False, 0, b"Computer: Hello.\n", titles),
        ("stdout full", [brain], b"hello\nhello\n", "full", "pipe", {}, False,
         1, b"", titles + b"vurl: write error: No space left on device\n"),
        ("stdout closed", [brain], b"hello\nhello\n", "closed", "pipe", {}, False,
         1, b"", titles + b"vurl: write error: Bad file descriptor\n"),
        ("stdout closed with nothing to say", [brain], b"", "closed", "pipe", {}, False, 0, b"", titles),
        ("stderr closed drops the reports", [brain], b"hello\n", "pipe", "closed", {}, False,
         0, b"Computer: Hello.\n", b""),
        ("stderr full", [brain], b"hello\n", "pipe", "full", {}, False, 1, b"", b""),
        ("reader gone dies of SIGPIPE as filters do", [brain], b"hello\n" * 100, "broken", "pipe", {}, False,
         -signal.SIGPIPE, b"", titles),
        ("reader gone with SIGPIPE ignored", [brain], b"hello\n", "broken", "pipe", {}, True,
         1, b"", titles + b"vurl: write error: Broken pipe\n"),
        # No line takes memory without end: past 1 MiB it is cut, answered, and its rest dropped.
        ("a line of 1 MiB is whole", [brain], b"x" * (1 << 20) + b"\nhello\n", "pipe", "pipe", {}, False,
         0, b"Computer: Go on.\nComputer: Hello.\n", titles),
        ("a longer line is cut", [brain], b"x" * (2 << 20) + b"\nhello\n", "pipe", "pipe", {}, False,
         0, b"Computer: Go on.\nComputer: Hello.\n", titles + CUT),
        ("a line that never ends is cut", [brain], b"x" * (5 << 20), "pipe", "pipe", {}, False,
         0, b"Computer: Go on.\n", titles + CUT),
        # The command reads /dev/null, so the line after it is still typed and answered.
        ("a command that reads", [brain], b"read\nhello\n", "pipe", "pipe", {}, False,
         0, b"Computer: \nComputer: Hello.\n", titles),
        # Standard output holds only the answers: a command's output goes with the reports, in its
        # place among them, and ends its line.
        ("a command's output goes to stderr", [brain], b"hello\nprint\nunended\nhello\n", "pipe", "pipe", {},
         False, 0, b"Computer: Hello.\nComputer: \nComputer: \nComputer: Hello.\n",
         titles + b"from the command\nno line feed\n"),
        ("a command's long output", [brain], b"lots\nhello\n", "pipe", "pipe", {}, False,
         0, b"Computer: \nComputer: Hello.\n",
         titles + "".join("%d\n" % n for n in range(1, 100001)).encode()),
        # Its child left printing in the background holds nothing up (the run's timeout would).
        ("a command's child in the background", [brain], b"background\nhello\n", "pipe", "pipe", {}, False,
         0, b"Computer: \nComputer: Hello.\n", titles),
        ("a command's output on a terminal", [brain], b"print\nhello\n", "tty", "pipe", {}, False,
         0, b"from the command\nComputer: \nComputer: Hello.\n", titles),
        # Into a pipe a script gets the brain's bytes as they are.
        ("control bytes into a pipe", [brain], b"clear\nbox\n", "pipe", "pipe", utf, False,
         0, b"Computer: Screen\x1b[2J\x1b]52;c;aGk=\x07 gone \xc3\xa9\xc2\x9b\x80 now\nComputer: \n", titles + box),
        ("control bytes into a terminal", [brain], b"clear\nbox\n", "tty", "tty", utf, False,
         0, b"Computer: Screen" + R + b"[2J" + R + b"]52;c;aGk=" + R + b" gone \xc3\xa9" + R + R + b" now\n"
         b"Computer: \n",
         safe_titles + safe_box),
        ("control bytes into a terminal under LC_ALL=C", [brain], b"clear\n", "tty", "pipe", plain, False,
         0, b"Computer: Screen?[2J?]52;c;aGk=? gone ??? now\n", titles),
        ("a title into a terminal under LC_ALL=C", [brain], b"", "pipe", "tty", plain, False, 0, b"", ascii_titles),
        # A line feed in a file name never starts a line of its own, in a pipe or not.
        ("a file name with a line feed", [missing], b"hello\n", "pipe", "pipe", utf, False,
         1, b"", utf8(title("Vurl") + "vurl: %s: No such file or directory\n" % missing.replace("\n", "\ufffd"))),
        ("a file name with a line feed under LC_ALL=C", [missing], b"", "pipe", "pipe", plain, False,
         1, b"", utf8(title("Vurl") + "vurl: %s: No such file or directory\n" % missing.replace("\n", "?"))),
    ]


def input_cases(vurl, env, folder):
    """Standard input that fails, is shared with the next reader, and standard output that
    does not block."""
    failures = 0
    hello = b"Computer: Hello from the fixture.\n"
    got = run(vurl, [STEADY], stdin=("file", "/"), env=env)
    failures += compare("stdin a folder is a read error", got,
                        (1, b"", utf8(STEADY_TITLES) + b"vurl: read error: Is a directory\n"))

    # A connection reset after a line and half another: the half line is not answered. The
    # reset comes from closing a socket that holds data it never read.
    import socket
    mine, theirs = socket.socketpair()
    theirs.sendall(b"unread")
    mine.sendall(b"hello\nhal")
    process = subprocess.Popen([vurl, STEADY], stdin=theirs.fileno(), stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, env=env)
    theirs.close()
    answered = b""
    while hello not in answered:
        chunk = os.read(process.stdout.fileno(), 4096)
        if not chunk:
            break
        answered += chunk
    mine.close()
    out, errors = process.communicate(timeout=30)
    failures += compare("a read error after half a line", (process.returncode, answered + out, errors),
                        (1, hello, utf8(STEADY_TITLES) + b"vurl: read error: Connection reset by peer\n"))

    # As after head: the next reader of a shared file starts where the conversation ended.
    shared = os.path.join(folder, "shared.txt")
    with open(shared, "wb") as out:
        out.write(b"hello\nbye\nafter the farewell\n" + b"x" * 100000 + b"\nlast")
    script = '{ "$0" "$1" 2>/dev/null; echo "vurl $?"; cat; } < "$2"'
    done = subprocess.run(["sh", "-c", script, vurl, STEADY, shared], stdout=subprocess.PIPE, env=env, timeout=30)
    failures += compare("a shared file is read on after the farewell", (done.returncode, done.stdout),
                        (0, hello + b"Computer: Goodbye from the fixture.\nvurl 0\nafter the farewell\n"
                         + b"x" * 100000 + b"\nlast"))

    # A script that waits for each answer before it writes the next line (a coproc, expect)
    # gets every answer while Vurl has nothing more to read.
    process = subprocess.Popen([vurl, STEADY], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, env=env)
    import select
    talk = [(b"hello\n", hello), (b"repeat\n", b"Computer: Same again.\n"), (b"what\n", b"Computer: Go on.\n")] * 20
    heard = []
    for line, answer in talk:
        process.stdin.write(line)
        process.stdin.flush()
        got = b""
        while len(got) < len(answer) and select.select([process.stdout], [], [], 10)[0]:
            chunk = os.read(process.stdout.fileno(), len(answer) - len(got))
            if not chunk:
                break
            got += chunk
        heard.append(got)
        if got != answer:
            break
    process.stdin.close()
    out, errors = process.stdout.read(), process.stderr.read()
    process.wait(timeout=30)
    failures += compare("each answer before the next line is written",
                        (process.returncode, heard, out, errors),
                        (0, [answer for _, answer in talk], b"", utf8(STEADY_TITLES)),
                        ("status", "answers", "rest", "stderr"))

    # Lines read ahead are answered as if each waited for the one before: none after the farewell.
    got = run(vurl, [STEADY], stdin=b"hello\n" * 3000 + b"bye\n" + b"repeat\n" * 3000, env=env)
    failures += compare("a farewell among lines read ahead", got,
                        (0, hello * 3000 + b"Computer: Goodbye from the fixture.\n", utf8(STEADY_TITLES)))

    # A non-blocking standard output and a slow reader: every answer arrives.
    read_end, write_end = os.pipe()
    os.set_blocking(write_end, False)
    lines = 20000
    process = subprocess.Popen([vurl, STEADY], stdin=subprocess.PIPE, stdout=write_end, stderr=subprocess.PIPE,
                               env=env)
    os.close(write_end)
    import threading
    feeder = threading.Thread(target=lambda: (process.stdin.write(b"hello\n" * lines), process.stdin.close()))
    feeder.start()
    time.sleep(0.5)  # the pipe fills meanwhile
    answers = []
    while True:
        chunk = os.read(read_end, 4096)
        if not chunk:
            break
        answers.append(chunk)
        time.sleep(0.0002)
    os.close(read_end)
    feeder.join()
    errors = process.stderr.read()
    process.wait(timeout=30)
    failures += compare("a non-blocking standard output and a slow reader",
                        (process.returncode, b"".join(answers) == hello * lines, errors),
                        (0, True, utf8(STEADY_TITLES)), ("status", "every answer", "stderr"))
    return failures


def command_line_cases(folder):
    odd = os.path.join(folder, "--odd-name.brn")
    shutil.copy(STEADY, odd)
    dash = os.path.join(folder, "-")
    shutil.copy(STEADY, dash)
    usage = run_usage[0]
    version = (b"vurl 2.1.0\ninterpreter 5.1.0\nCopyright (C) 2026 the Vurl developers\n"
               b"License MIT (Expat): <https://opensource.org/license/mit>\n"
               b"This is free software: you are free to change and redistribute it.\n"
               b"There is NO WARRANTY, to the extent permitted by law.\n")
    hello = b"Computer: Hello from the fixture.\n"
    try_help = b"Try 'vurl --help' for more information.\n"
    no_terminal = (b"vurl: --display=terminal, but the full-screen display cannot start: it needs standard input "
                   b"and output on a terminal that curses can drive\n")
    # name, arguments, environment, stdout kind, then the status, stdout and stderr wanted
    return [
        ("--help", ["--help"], {}, "pipe", 0, usage, b""),
        ("-h", ["-h"], {}, "pipe", 0, usage, b""),
        ("--he abbreviates --help", ["--he"], {}, "pipe", 0, usage, b""),
        ("--version", ["--version"], {}, "pipe", 0, version, b""),
        ("-V after a brain", [STEADY, "-V"], {}, "pipe", 0, version, b""),
        ("--help into a full disk", ["--help"], {}, "full", 1, b"", b"vurl: write error: No space left on device\n"),
        ("--version closed", ["--version"], {}, "closed", 1, b"", b"vurl: write error: Bad file descriptor\n"),
        ("unknown long option", ["--bogus", STEADY], {}, "pipe", 2, b"", b"vurl: unknown option '--bogus'\n" + try_help),
        ("unknown short option", ["-x"], {}, "pipe", 2, b"", b"vurl: unknown option '-x'\n" + try_help),
        ("unknown option in a cluster", ["-hq"], {}, "pipe", 2, b"", b"vurl: unknown option '-q'\n" + try_help),
        ("a value for --help", ["--help=yes"], {}, "pipe", 2, b"", b"vurl: option '--help' takes no value\n" + try_help),
        ("a brain named like an option", ["--odd-name.brn"], {}, "pipe", 2, b"",
         b"vurl: unknown option '--odd-name.brn'\n" + try_help),
        ("-- ends the options", ["--", "--odd-name.brn"], {}, "pipe", 0, hello, utf8(STEADY_TITLES)),
        # Nobody could load another brain here: the run ends before a line is read.
        ("a missing brain", ["/nonexistent/brain.brn"], {}, "pipe", 1, b"",
         utf8(title("Vurl")) + b"vurl: /nonexistent/brain.brn: No such file or directory\n"),
        ("a folder for a brain", [folder], {}, "pipe", 1, b"",
         utf8(title("Vurl") + "vurl: %s: Is a directory\n" % folder)),
        # Standard input is the conversation; a file named "-" is still there by its path.
        ("- is no brain", [STEADY, "-"], {}, "pipe", 2, b"",
         b"vurl: '-' cannot be a brain: standard input is the conversation (a file named - is ./-)\n" + try_help),
        ("./- is a brain", ["./-"], {}, "pipe", 0, hello, utf8(STEADY_TITLES)),
        ("--display=line", ["--display=line", STEADY], {}, "pipe", 0, hello, utf8(STEADY_TITLES)),
        ("--display line, abbreviated", ["--disp", "li", STEADY], {}, "pipe", 0, hello, utf8(STEADY_TITLES)),
        ("--display wins over VURL_DISPLAY", ["--display=line", STEADY], dict(VURL_DISPLAY="teletype"), "pipe",
         0, hello, utf8(STEADY_TITLES)),
        ("--display=terminal on a pipe", ["--display=terminal", STEADY], {}, "pipe", 2, b"", no_terminal),
        ("--display names no display", ["--display=teletype"], {}, "pipe", 2, b"",
         b"vurl: 'teletype' is no display: --display takes desktop, terminal or line\n" + try_help),
        ("--display without a value", [STEADY, "--display"], {}, "pipe", 2, b"",
         b"vurl: option '--display' requires an argument\n" + try_help),
        ("an unknown display", [STEADY], dict(VURL_DISPLAY="teletype"), "pipe", 2, b"",
         b'vurl: VURL_DISPLAY must be desktop, terminal or line, not "teletype"\n'),
    ]


run_usage = []


def compare(name, got, want, labels=("status", "stdout", "stderr")):
    if got == want:
        print("ok   %s" % name)
        return 0
    print("FAIL %s" % name)
    for label, g, w in zip(labels, got, want):
        if g != w:
            print("  %s: %r\n    want: %r" % (label, g, w))
    return 1


def signal_cases(vurl, env, folder):
    """A command still running when vurl is ended by a signal ends with it."""
    failures = 0
    for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        name = "%s ends the running command too" % signal.Signals(number).name
        pid_file = os.path.join(folder, "sleeper.pid")
        if os.path.exists(pid_file):
            os.unlink(pid_file)
        brain = os.path.join(folder, "sleeper.brn")
        with open(brain, "w") as out:
            out.write("n>> Sleeper\nv>> 5.1\n\ne>>\nr>> <sys> echo $$ > %s; exec sleep 60\n<<<\n" % pid_file)
        sleeper = []

        def kill_when_sleeping(process):
            deadline = time.time() + 20
            while time.time() < deadline and not (os.path.exists(pid_file) and open(pid_file).read().endswith("\n")):
                time.sleep(0.02)
            if os.path.exists(pid_file):
                sleeper.append(int(open(pid_file).read()))
            process.send_signal(number)

        status, _, _ = run(vurl, [brain], stdin=b"sleep\n", env=env, started=kill_when_sleeping)
        gone = False
        deadline = time.time() + 10
        while sleeper and not gone and time.time() < deadline:
            try:
                with open("/proc/%d/stat" % sleeper[0]) as stat:
                    gone = ") Z " in stat.read()
            except FileNotFoundError:
                gone = True
            if not gone:
                time.sleep(0.02)
        failures += compare(name, (status, bool(sleeper), gone), (-number, True, True),
                            ("status", "command started", "command gone"))
        if sleeper and not gone:
            os.kill(sleeper[0], signal.SIGKILL)
    return failures


def on_terminal(program, env, steps, errors_too=False, modes=None):
    """Runs `program` (an argument list) with a pseudo-terminal as its controlling terminal, standard input and
    output (and error, for `errors_too`), and goes through `steps`: (until, keys) pairs that type `keys` once `until`
    holds (None, bytes the terminal has shown, ("prompt", n): the line mode's n-th prompt shown
    and the terminal in its editing modes, or a function of no arguments). Returns the
    status and everything the terminal showed; `modes`, a list, gets the terminal's local
    modes (termios lflag) once the program has ended."""
    master, slave = pty.openpty()

    def own_terminal():
        os.setsid()
        fcntl.ioctl(0, termios.TIOCSCTTY, 0)

    process = subprocess.Popen(program, stdin=slave, stdout=slave, stderr=slave if errors_too else subprocess.DEVNULL,
                               env=env, preexec_fn=own_terminal)
    os.close(slave)
    screen = b""
    steps = list(steps)
    deadline = time.time() + 20
    while time.time() < deadline and process.poll() is None:
        if select.select([master], [], [], 0.05)[0]:
            try:
                screen += os.read(master, 65536)
            except OSError:
                break
        if steps:
            until, keys = steps[0]
            if isinstance(until, tuple):
                # Keys typed before the editor has the terminal are the terminal's own
                # (Ctrl+R reprints the line there), so the prompt alone is not enough.
                ready = screen.count(b"User: ") >= until[1] and not termios.tcgetattr(master)[3] & termios.ICANON
            else:
                ready = until is None or (until in screen if isinstance(until, bytes) else until())
            if ready:
                os.write(master, keys)
                steps.pop(0)
    try:
        status = process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()
        status = "no exit"
        process.wait()
    if modes is not None:
        modes.append(termios.tcgetattr(master)[3])
    # What the program wrote just before it ended can still be in the terminal: the loop above
    # stops at the exit, so it may not have read it yet.
    while select.select([master], [], [], 0)[0]:
        try:
            more = os.read(master, 65536)
        except OSError:
            break
        if not more:
            break
        screen += more
    os.close(master)
    return status, screen


def prompt_cases(vurl, env):
    """The line mode's prompt on a terminal: editing keys, the history, the end of input,
    and a signal that ends Vurl while a line is half typed."""
    failures = 0
    hello = b"Computer: Hello from the fixture."
    again = b"Computer: Same again."
    up, left, home, backspace, search = b"\x1b[A", b"\x1b[D", b"\x01", b"\x7f", b"\x12"
    word, line = b"\x17", b"\x15"  # Ctrl+W, Ctrl+U
    run_env = dict(env, TERM="dumb", LC_ALL="C.UTF-8")
    # name, the keys typed at each prompt, and what the terminal must show in the end
    rows = [
        ("editing keys", [b"hellp" + backspace + b"o\r", b"rpeat" + left * 4 + b"e\r", b"ello" + home + b"h\r",
                          b"repeat zz" + word + backspace + b"\r", b"xyz" + line + b"hello\r"],
         [hello, again, hello, again, hello]),
        ("Up recalls the lines typed", [b"hello\r", b"repeat\r", up + up + b"\r", up + up + b"\r"],
         [hello, again, hello, again]),
        ("Ctrl+R searches back", [b"repeat\r", b"hello\r", search + b"rep\r"], [again, hello, again]),
    ]
    for name, typed, answers in rows:
        steps = [(("prompt", n + 1), keys) for n, keys in enumerate(typed)] + [(("prompt", len(typed) + 1), b"\x04")]
        status, screen = on_terminal([vurl, STEADY], run_env, steps)
        said = [line for line in screen.split(b"\r\n") if line.startswith(b"Computer: ")]
        failures += compare("the prompt: " + name, (status, said, screen.endswith(b"\r\n")),
                            (0, answers, True), ("status", "answers", "ends its line"))
    # Ctrl+C ends Vurl as a signal ends any program, the terminal's own modes back.
    modes = []
    status, screen = on_terminal([vurl, STEADY], run_env, [(b"User: ", b"half a li"), (b"half a li", b"\x03")],
                                 modes=modes)
    cooked = bool(modes) and bool(modes[0] & termios.ICANON) and bool(modes[0] & termios.ECHO)
    failures += compare("the prompt: Ctrl+C while typing", (status, cooked), (-signal.SIGINT, True),
                        ("status", "terminal modes restored"))
    return failures


def terminal_cases(vurl, env, folder):
    """Standard input and output a terminal: curses only where TERM can address the cursor,
    and a command that needs the terminal gets it."""
    failures = 0
    marker = os.path.join(folder, "stty.done")
    brain = os.path.join(folder, "stty.brn")
    with open(brain, "w") as out:
        out.write("n>> Tty\nv>> 5.1\n\ns>> stty\nr>> <sys> stty sane < /dev/tty && echo done > %s\n<<<\n\n"
                  "e>>\nr>> Hello from the fixture.\n<<<\n" % marker)
    hello = b"Computer: Hello from the fixture."
    # The line mode reads a line, then the end of input; the full-screen display quits on Ctrl+Q.
    for term, full_screen in (("dumb", False), (None, False), ("no-such-terminal", False), ("xterm", True)):
        name = "TERM=%s gets the %s" % (term, "full-screen display" if full_screen else "line mode")
        run_env = dict(env, LC_ALL="C.UTF-8")
        run_env.pop("TERM", None)
        if term:
            run_env["TERM"] = term
        # The line mode prompts (its standard error, with the titles, is not on the terminal).
        # Keys wait for the editor to hold the terminal, as typed earlier they are the terminal's.
        steps = [(b"Vurl", b"\x11")] if full_screen else [(("prompt", 1), b"hello\r"), (("prompt", 2), b"\x04")]
        status, screen = on_terminal([vurl, STEADY], run_env, steps)
        failures += compare(name, (status, b"\x1b[" in screen, hello in screen or full_screen),
                            (0, full_screen, True), ("status", "curses codes", "answered"))
    # Why an unknown TERM gets the line mode, in one line; TERM=dumb asks for it.
    for term, note in (("no-such-terminal", b"vurl: TERM=no-such-terminal is no terminal type this system can draw on, "
                        b"so Vurl reads lines; run it with TERM=xterm-256color for the full-screen display\r\n"),
                       ("dumb", b"")):
        status, screen = on_terminal([vurl, STEADY], dict(env, TERM=term), [(("prompt", 1), b"\x04")], errors_too=True)
        failures += compare("TERM=%s: the note on the line mode" % term, (status, screen.split(b"--- title")[0]),
                            (0, note))
    # In the background a command that sets the terminal would be stopped, and Vurl with it.
    status, screen = on_terminal([vurl, brain], dict(env, TERM="dumb"),
                                 [(b"User: ", b"stty\r"), (b"Computer: \r\n", b"hello\r"), (hello, b"\x04")])
    failures += compare("a command that sets the terminal", (status, os.path.exists(marker), hello in screen),
                        (0, True, True), ("status", "command done", "answered after it"))
    # The full-screen display hands the terminal over too: the command reads what is typed
    # while it runs, and Vurl answers after it (a line typed before its screen is back
    # included); Ctrl+Q then quits.
    os.unlink(marker)
    started = os.path.join(folder, "read.started")
    with open(brain, "w") as out:
        out.write("n>> Tty\nv>> 5.1\n\ns>> read\nr>> <sys> touch %s; head -n1 < /dev/tty > %s\n<<<\n\n"
                  "e>>\nr>> Hello.\n<<<\n" % (started, marker))
    status, screen = on_terminal([vurl, brain], dict(env, TERM="xterm", LC_ALL="C.UTF-8"),
                                 [(b"Vurl - Tty", b"read\r"), (lambda: os.path.exists(started), b"typed\n"),
                                  (lambda: os.path.exists(marker) and open(marker).read(), b"hello\r"),
                                  (b"Hello.", b"\x11")])
    read = open(marker).read() if os.path.exists(marker) else None
    failures += compare("a command in the full-screen display reads the terminal", (status, read),
                        (0, "typed\n"), ("status", "the command read"))
    # Started in the background by an interactive shell, a command that sets the terminal
    # stops with Vurl's job, and fg goes on with both.
    os.unlink(marker)
    with open(brain, "w") as out:
        out.write("n>> Tty\nv>> 5.1\n\ns>> stty\nr>> <sys> stty sane < /dev/tty && echo done > %s\n<<<\n\n"
                  "e>>\nr>> Hello from the fixture.\n<<<\n" % marker)
    answers = os.path.join(folder, "answers.txt")
    shell = "printf 'stty\\nhello\\n' | %s %s > %s 2>/dev/null &\n" % (vurl, brain, answers)
    status, screen = on_terminal(["bash", "--norc", "--noprofile", "-i"], dict(env, TERM="dumb", PS1="$ "),
                                 [(b"$ ", shell.encode()), (b"[1] ", b"sleep 1; jobs\n"), (b"Stopped", b"fg\n"),
                                  (lambda: os.path.exists(answers) and hello in open(answers, "rb").read(),
                                   b"exit\n")], errors_too=True)
    said = open(answers, "rb").read() if os.path.exists(answers) else b""
    failures += compare("a command of a background job that sets the terminal", (os.path.exists(marker), said),
                        (True, b"Computer: \n" + hello + b"\n"), ("command done", "answers"))
    return failures


def main():
    vurl = os.path.abspath(sys.argv[1])
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    env.pop("VURL_DISPLAY", None)
    failures = 0
    for name, arguments, stdin, stdout, stderr in CASES:
        got = run(vurl, arguments, stdin=stdin, env=env)
        failures += compare(name, got, (0, utf8(stdout), utf8(stderr)))

    # Forced line mode also works when standard input is a terminal-less file.
    got = run(vurl, [STEADY], stdin=b"hello\n", env=dict(env, VURL_DISPLAY="line"))
    failures += compare("VURL_DISPLAY=line", got, (0, b"Computer: Hello from the fixture.\n", utf8(STEADY_TITLES)))

    folder = tempfile.mkdtemp(prefix="vurl-line-")
    try:
        for row in hostile_cases(folder):
            name, arguments, stdin, stdout, stderr, extra, ignore_sigpipe = row[:7]
            got = run(vurl, arguments, stdin=stdin, stdout=stdout, stderr=stderr, env=dict(env, **extra),
                      ignore_sigpipe=ignore_sigpipe)
            failures += compare(name, got, row[7:])

        # The usage is the one --help prints; every other row compares against it.
        status, usage, errors = run(vurl, ["--help"], env=env)
        widest = max(len(line) for line in usage.decode().split("\n"))
        failures += compare("--help prints a usage within 80 columns",
                            (status, usage[:12], widest <= 80, b"Report bugs" in usage, errors),
                            (0, b"Usage: vurl ", True, True, b""),
                            ("status", "start", "within 80 columns", "where to report bugs", "stderr"))
        run_usage.append(usage)
        for name, arguments, extra, stdout, *want in command_line_cases(folder):
            got = run(vurl, arguments, stdin=b"hello\n", stdout=stdout, env=dict(env, **extra), cwd=folder)
            failures += compare(name, got, tuple(want))

        failures += input_cases(vurl, env, folder)
        failures += signal_cases(vurl, env, folder)
        failures += terminal_cases(vurl, env, folder)
        failures += prompt_cases(vurl, env)
    finally:
        shutil.rmtree(folder)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
