#!/usr/bin/env python3
"""Drives vurl's full-screen display in a real terminal: tmux on a private socket runs it,
send-keys types, capture-pane reads the screen. Every wait polls the screen for the text
it expects, up to a deadline. Usage: tmux_test.py <vurl binary> <case>"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unicodedata

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
JUNIPER = os.path.join(SOURCE, "brains", "juniper.brn")
STEADY = os.path.join(HERE, "brains", "steady.brn")
COMMANDS = os.path.join(HERE, "brains", "commands.brn")
sys.path.insert(0, os.path.join(SOURCE, "tests"))
from tmux_session import DEADLINE, Failure, TmuxSession, shquote  # noqa: E402

# Juniper's answers to "hello", any of which the draw may pick.
JUNIPER_HELLO = r"Hello there! Mind the seedlings\.|Oh, hello\. I was just watering the ferns\.|Hi! Come in, the kettle is on\."


class Terminal(TmuxSession):
    """One vurl in its own tmux server, with its exit status and terminal modes kept in files."""

    def __init__(self, vurl, arguments, columns=80, rows=24, directory=None, term=None, utf8=False, environment=None,
                 interactive=False):
        """With interactive=True the terminal runs an interactive shell (with job control) and
        the test types vurl_line into it, then after_line once vurl has ended."""
        super().__init__("vurl-tmux-")
        lines = ["unset DISPLAY WAYLAND_DISPLAY VURL_DISPLAY", "cd %s" % shquote(directory or self.work)]
        if term:
            lines.append("TERM=%s; export TERM" % shquote(term))
        if utf8:
            lines.append("LC_ALL=C.UTF-8; export LC_ALL")
        for name, value in (environment or {}).items():
            lines.append("%s=%s; export %s" % (name, shquote(value), name))
        # The inner shell's pid is vurl's, since it execs it.
        self.pid_file = os.path.join(self.work, "pid")
        self.vurl_line = "sh -c 'echo $$ >\"$0\"; exec \"$@\"' %s %s %s 2>%s" % (
            shquote(self.pid_file), shquote(vurl), " ".join(shquote(a) for a in arguments), shquote(self.errors))
        if interactive:
            lines += ["PS1='$ '; export PS1", "exec bash --norc --noprofile -i"]
        else:
            lines += [self.vurl_line, self.after_line, "sleep 600"]
        self.start(lines, columns, rows, utf8)

    def screen_with_looks(self):
        """The screen with its colours and attributes as escape sequences."""
        return self.tmux("capture-pane", "-p", "-e")

    def keys(self, *keys):
        self.tmux("send-keys", *keys)

    def type(self, text):
        self.tmux("send-keys", "-l", text)

    def paste(self, text, bracketed=False):
        """Pastes `text` as a terminal does: one burst of input, with bracketed=True between
        the marks of a bracketed paste (which vurl asks the terminal for)."""
        buffer = os.path.join(self.work, "paste")
        with open(buffer, "w") as f:
            f.write(text)
        self.tmux("load-buffer", buffer)
        self.tmux("paste-buffer", *(["-p"] if bracketed else []))

    def resize(self, columns, rows):
        self.tmux("resize-window", "-x", str(columns), "-y", str(rows))

    def wait_for(self, pattern, gone=False):
        """Waits until `pattern` (a regex) is on the screen, or with gone=True off it."""
        return self.wait_until(lambda text: bool(re.search(pattern, text)) != gone,
                               "%s %r" % ("still showing" if gone else "never showed", pattern))

    def wait_until(self, condition, what):
        """Waits until `condition` holds for a settled screen and returns that screen: tmux
        can be captured halfway through one redraw, so only two captures in a row that agree
        count."""
        end = time.monotonic() + DEADLINE
        previous = None
        while True:
            text = self.screen()
            if text == previous and condition(text):
                return text
            if time.monotonic() > end:
                raise Failure("%s within %.0f s; the screen:\n%s\nstderr:\n%s" % (
                    what, DEADLINE, text, self.stderr()))
            previous = text
            time.sleep(0.05)

    def pid(self):
        with open(self.pid_file) as f:
            return int(f.read())


def expect(condition, message, term):
    if not condition:
        raise Failure("%s; the screen:\n%s" % (message, term.screen()))


def expect_clean_exit(term, expected=0):
    status, modes = term.wait_for_exit()
    expect(status == expected, "exit status %d, not %d, stderr %r" % (status, expected, term.stderr()), term)
    # endwin gave back a cooked, echoing terminal.
    expect(re.search(r"(^|\s)icanon\b", modes) and re.search(r"(^|\s)echo\b", modes),
           "terminal not restored: %s" % modes, term)
    errors = term.stderr()
    if expected > 128:
        # The shell that started vurl says what ended it ("Terminated"), as shells do.
        errors = errors.replace(signal.strsignal(expected - 128) + "\n", "", 1)
    expect(errors == "", "unexpected stderr: %r" % term.stderr(), term)


def cursor(term):
    """The terminal's cursor as (column, row)."""
    return tuple(int(n) for n in term.tmux("display-message", "-p", "#{cursor_x},#{cursor_y}").split(","))


def box_edges(screen):
    """The rows and columns of the window's corners, as drawn; None while nothing is."""
    lines = screen.split("\n")
    tops = [i for i, line in enumerate(lines) if "┌" in line]
    bottoms = [i for i, line in enumerate(lines) if "┘" in line]
    if not tops or not bottoms:
        return None
    return tops[0], bottoms[-1], lines[tops[0]].index("┌"), lines[bottoms[-1]].index("┘")


def case_conversation(vurl):
    with Terminal(vurl, [JUNIPER]) as term:
        screen = term.wait_for(r"Vurl - Juniper")
        for label in ("File", "Computer:", "User:", r"\[ \(Press Enter\) \]"):
            expect(re.search(label, screen), "no %s on the screen" % label, term)
        term.type("hello")
        term.wait_for(r"User: +hello")
        term.keys("Enter")
        term.wait_for(r"Computer: +(%s)" % JUNIPER_HELLO)
        term.wait_for(r"User: +hello", gone=True)  # the program emptied the field
        # Line editing: "hxllo" → "hello" by arrows, Backspace, Home, Delete and End.
        term.type("xhxllo")
        term.keys("Left", "Left", "Left", "BSpace")
        term.type("e")
        term.keys("Home", "DC", "End")
        term.type(" ")
        term.wait_for(r"User: +hello ")
        term.keys("BSpace", "Enter")
        screen = term.wait_for(r"User: +│")
        expect(re.search(r"Computer: +(%s)" % JUNIPER_HELLO, screen), "no second answer to hello", term)
        # Text longer than the field scrolls; the cursor's end stays in view, and marks at the
        # field's ends say where text is out of sight.
        term.type("abcdefghij" * 12)
        term.wait_for(r"User: +<[a-j]+j +│")
        term.wait_for(r"User: +abcdefghijabcd", gone=True)
        term.keys("Home")
        term.wait_for(r"User: +abcdefghijabcd[a-j]+> │")
        term.keys("Right", "Right", "Right", "Right", "Right")
        term.wait_for(r"User: +abcdefghijabcd[a-j]+> │")  # within the view: no scroll yet
        term.keys("C-q")
        expect_clean_exit(term)


def case_farewell(vurl):
    # An answer that quits is left on the normal screen, as the line mode prints it; a quit
    # by a key after an answer that was on the screen leaves nothing behind.
    for name, line, shown in (("farewell", "bye", "Computer: Goodbye from the fixture."), ("ctrl-q", "hello", None)):
        with Terminal(vurl, [STEADY], utf8=True) as term:
            term.wait_for(r"Vurl - Steady")
            term.type(line)
            term.keys("Enter")
            if shown is None:
                term.wait_for(r"Computer: +Hello from the fixture\.")
                term.keys("C-q")
            expect_clean_exit(term)
            screen = term.wait_for(r"User:|Vurl - Steady", gone=True)
            lines = [text for text in screen.split("\n") if text.strip()]
            expect(lines == ([shown] if shown else []), "%s: the normal screen holds %r" % (name, lines), term)


def case_no_brain_warning(vurl):
    with Terminal(vurl, []) as term:
        term.wait_for(r"User:")
        term.keys("Enter")
        screen = term.wait_for(r"There is currently no brain loaded\.")
        expect("(!)" in screen and "[ Cancel ]" in screen and "[ Load ]" in screen, "not a warning box", term)
        term.keys("Escape")
        term.wait_for(r"no brain loaded", gone=True)
        expect(" Load Brain " not in term.screen(), "Escape opened the panel", term)
        # Enter presses the default (last) button, Load, which opens the panel.
        term.keys("Enter")
        term.wait_for(r"no brain loaded")
        term.keys("Enter")
        term.wait_for(r"Folder: ")
        term.keys("Escape")
        term.wait_for(r"Folder: ", gone=True)
        # Tab moves between the buttons: from Load back to Cancel.
        term.keys("Enter")
        term.wait_for(r"no brain loaded")
        term.keys("Tab", "Enter")
        term.wait_for(r"no brain loaded", gone=True)
        expect("Folder: " not in term.screen(), "Tab did not move to Cancel", term)
        term.keys("C-q")
        expect_clean_exit(term)


def case_load_brain_through_panel(vurl):
    home = tempfile.mkdtemp(prefix="vurl-panel-")
    os.mkdir(os.path.join(home, "brains"))
    shutil.copy(STEADY, os.path.join(home, "brains", "steady.brn"))
    shutil.copy(JUNIPER, os.path.join(home, "juniper.brn"))
    open(os.path.join(home, "brains", "notes.txt"), "w").close()
    try:
        with Terminal(vurl, [], directory=home) as term:
            term.wait_for(r"User:")
            # Alt+F opens File; Load Brain is its first item.
            term.keys("M-f")
            term.wait_for(r"Load Brain +Ctrl\+L")
            term.keys("Enter")
            screen = term.wait_for(r"Folder: " + re.escape(home))
            expect(re.search(r"\.\./", screen) and "brains/" in screen and "juniper.brn" in screen,
                   "the folder is not listed", term)
            term.keys("Down", "Enter")  # ".." is first, then the folder
            screen = term.wait_for(r"Folder: .*/brains")
            expect("steady.brn" in screen and "notes.txt" not in screen, "the brain filter is not applied", term)
            # Up the tree with "..", and back down.
            term.keys("Home", "Enter")
            term.wait_for(r"juniper\.brn")
            term.keys("Enter")  # the folder just left is selected
            term.wait_for(r"steady\.brn")
            term.keys("Down", "Enter")
            term.wait_for(r"Vurl - Steady")
            term.wait_for(r"Folder: ", gone=True)
            term.type("hello")
            term.keys("Enter")
            term.wait_for(r"Computer: +Hello from the fixture\.")
            # A typed path chooses the file; F10 opens the menu too.
            term.keys("F10")
            term.wait_for(r"Load Brain")
            term.keys("Enter")
            term.wait_for(r"Folder: ")
            term.type("../juniper.brn")
            term.wait_for(r"Path: \.\./juniper\.brn")
            term.keys("Enter")
            term.wait_for(r"Vurl - Juniper")
            # A path that does not exist says so and keeps the panel up.
            term.keys("C-l")
            term.wait_for(r"Folder: ")
            term.type("nowhere.brn")
            term.keys("Enter")
            term.wait_for(r"No such file or folder")
            term.keys("Escape", "Escape")
            term.wait_for(r"Folder: ", gone=True)
            term.keys("C-q")
            expect_clean_exit(term)
    finally:
        shutil.rmtree(home, ignore_errors=True)


def case_about_box(vurl):
    with Terminal(vurl, [JUNIPER]) as term:
        term.wait_for(r"Vurl - Juniper")
        term.keys("C-a")
        screen = term.wait_for(r"Vurl Version: 2\.1\.0")
        expect("AboutInfo" in screen and "(i)" in screen and "[ Okay ]" in screen, "not an info box", term)
        expect("Interpreter Version: 5.1.0" in screen, "the About text is cut", term)
        # Escape presses its only button, Okay.
        term.keys("Escape")
        term.wait_for(r"Vurl Version", gone=True)
        # The same from the menu, opened with F10 and walked with the arrows.
        term.keys("F10", "Down", "Enter")
        term.wait_for(r"Vurl Version: 2\.1\.0")
        term.keys("Enter")
        term.wait_for(r"Vurl Version", gone=True)
        # Escape closes the menu without choosing.
        term.keys("M-f")
        term.wait_for(r"About Vurl")
        term.keys("Escape")
        term.wait_for(r"About Vurl", gone=True)
        # File > Quit through the menu, skipping the separator.
        term.keys("F10", "Up", "Enter")
        expect_clean_exit(term)


def case_quit_keys(vurl):
    # Ctrl+Q and Ctrl+C (keys, as File > Quit) quit with 0; a quit signal closes everything the
    # same way but the program still ends by it (128 + N), all with the terminal restored.
    def send(number):
        return lambda t: os.kill(t.pid(), number)

    def over_alert(action):
        return lambda t: (t.keys("C-a"), t.wait_for(r"Vurl Version"), action(t))

    for name, action, status in (
            ("ctrl-q", lambda t: t.keys("C-q"), 0),
            ("ctrl-c", lambda t: t.keys("C-c"), 0),
            ("ctrl-c over an alert", over_alert(lambda t: t.keys("C-c")), 0),
            # The key after an alert's answer goes to the window, not to the alert.
            ("ctrl-q typed with an alert's answer", over_alert(lambda t: t.keys("Enter", "C-q")), 0),
            ("sigterm", send(signal.SIGTERM), 128 + signal.SIGTERM),
            ("sighup", send(signal.SIGHUP), 128 + signal.SIGHUP),
            ("sigint", send(signal.SIGINT), 128 + signal.SIGINT),
            ("sigterm over an alert", over_alert(send(signal.SIGTERM)), 128 + signal.SIGTERM),
            # Signals that end vurl at once give the terminal back first: the normal screen,
            # its modes, a cursor.
            ("sigquit", send(signal.SIGQUIT), 128 + signal.SIGQUIT),
            ("sigusr1", send(signal.SIGUSR1), 128 + signal.SIGUSR1),
            ("sigalrm", send(signal.SIGALRM), 128 + signal.SIGALRM)):
        with Terminal(vurl, [JUNIPER]) as term:
            term.wait_for(r"Vurl - Juniper")
            action(term)
            try:
                expect_clean_exit(term, status)
                modes = term.tmux("display-message", "-p", "#{alternate_on} #{cursor_flag}").split()
                expect(modes == ["0", "1"], "left the screen as alternate, cursor: %r" % modes, term)
            except Failure as failure:
                raise Failure("%s: %s" % (name, failure))

    # A quit signal ignored when vurl starts (nohup) stays ignored; Ctrl+Q still quits.
    folder = tempfile.mkdtemp(prefix="vurl-nohup-")
    try:
        wrapper = os.path.join(folder, "nohup-vurl")
        with open(wrapper, "w") as f:
            f.write("#!/bin/sh\ntrap '' HUP\nexec %s \"$@\"\n" % shquote(vurl))
        os.chmod(wrapper, 0o755)
        with Terminal(wrapper, [JUNIPER]) as term:
            term.wait_for(r"Vurl - Juniper")
            os.kill(term.pid(), signal.SIGHUP)
            # An answer comes after the signal: vurl is still there, serving keys.
            term.type("hello")
            term.keys("Enter")
            term.wait_for(r"Computer: +(%s)" % JUNIPER_HELLO)
            expect(not os.path.exists(term.status), "an ignored SIGHUP ended vurl", term)
            term.keys("C-q")
            expect_clean_exit(term)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def case_resize(vurl):
    with Terminal(vurl, [JUNIPER], columns=80, rows=24) as term:
        screen = term.wait_for(r"Vurl - Juniper")
        expect(box_edges(screen) == (0, 23, 0, 79), "the window does not fill 80x24", term)
        term.type("typed before")
        term.wait_for(r"User: +typed before")
        # Larger: the window grows with the terminal; the button follows the bottom.
        term.resize(120, 40)
        screen = term.wait_until(lambda text: box_edges(text) == (0, 39, 0, 119), "the window did not grow to 120x40")
        expect("(Press Enter)" in screen.split("\n")[37], "the button did not follow the bottom", term)
        expect(re.search(r"User: +typed before", screen), "resizing lost the typed text", term)
        # Beyond the size limits (800x600 pixels) the window stays put, centred.
        term.resize(160, 50)
        term.wait_until(lambda text: box_edges(text) == (5, 44, 12, 146), "the window is not 135x40, centred, in 160x50")
        # Smaller than the minimum: what fits, and a tidy notice.
        term.resize(40, 10)
        screen = term.wait_for(r"Terminal too small: needs 52x12")
        expect("User:" in screen, "nothing of the window drawn", term)
        # Narrower still, the notice keeps the size it needs in view.
        term.resize(20, 8)
        screen = term.wait_for(r"Too small: 52x12")
        expect(screen.split("\n")[7].startswith("Too small: 52x12"), "the notice is not on the bottom row", term)
        term.resize(100, 30)
        term.wait_for(r"Terminal too small", gone=True)
        term.wait_until(lambda text: box_edges(text) == (0, 29, 0, 99), "the window did not come back to 100x30")
        term.keys("C-q")
        expect_clean_exit(term)


def case_resize_under_alert(vurl):
    # A resize while an alert (one the window waits for) or the panel is up lays the window
    # out again at once, under them.
    with Terminal(vurl, []) as term:
        term.wait_for(r"User:")
        term.keys("Enter")
        term.wait_for(r"There is currently no brain loaded\.")
        term.resize(100, 30)
        screen = term.wait_until(lambda text: box_edges(text) == (0, 29, 0, 99) and "no brain loaded" in text,
                                 "the window did not follow the terminal under the alert")
        expect("(Press Enter)" in screen.split("\n")[27], "the button did not follow the bottom", term)
        term.keys("Enter")  # Load: the panel
        term.wait_for(r"Folder: ")
        term.resize(90, 26)
        term.wait_until(lambda text: text.split("\n")[25].startswith("└") and text.split("\n")[25].endswith("┘")
                        and "Folder: " in text, "the window did not follow the terminal under the panel")
        term.keys("Escape")
        term.wait_until(lambda text: box_edges(text) == (0, 25, 0, 89), "the window is not at 90x26 after the panel")
        term.keys("C-q")
        expect_clean_exit(term)


def case_wide_text(vurl):
    # Wide characters take two cells each, typed or answered, and the frame stays whole.
    nihongo = "日本語の文章です。"
    with Terminal(vurl, [STEADY], utf8=True) as term:
        screen = term.wait_for(r"Vurl - Steady")
        right = box_edges(screen)[3]

        def cells(line):
            return sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in line)

        def frame_whole(text):
            # Every row inside ends with the frame's edge, in the column where it started.
            return all(line.endswith("│") and cells(line) == right + 1 for line in text.split("\n")[1:23])

        term.type(nihongo * 8)
        screen = term.wait_for(r"User: +.*です。 +│")
        expect(frame_whole(screen), "typed wide text broke the frame", term)
        term.keys("Home")
        term.wait_for(r"User: +日本語の文章です。日本")
        term.keys(*["DC"] * (len(nihongo) * 8))
        term.wait_for(r"User: +│")
        term.type("wide")
        term.keys("Enter")
        # Trimming takes non-ASCII bytes off a response's ends, so the fixture's is framed in ASCII.
        screen = term.wait_for(r"Computer: +Wide: 日本語の文章です。")
        expect(frame_whole(screen), "a wide answer broke the frame", term)
        # PgDn shows the rest of the answer, still within the frame.
        term.keys("NPage")
        screen = term.wait_for(r"Computer: +<")
        expect(frame_whole(screen), "the scrolled answer broke the frame", term)
        term.keys("C-q")
        expect_clean_exit(term)


def case_joined_emoji(vurl):
    # Joined emoji and variation selectors are one cluster each: the cursor lands where the
    # terminal drew the text, deleting leaves nothing stale, and the frame stays whole.
    family, coder, rainbow, heart = "\U0001F468\u200d\U0001F469\u200d\U0001F467", "\U0001F469\u200d\U0001F4BB", \
        "\U0001F3F3\ufe0f\u200d\U0001F308", "\u2764\ufe0f"
    with Terminal(vurl, [STEADY], utf8=True) as term:
        term.wait_for(r"Vurl - Steady")
        term.type("a")
        term.wait_for(r"User: +a")
        start = cursor(term)[0] - 1

        def row_of(screen, label):
            return next(line for line in screen.split("\n") if label in line)

        text = "a" + family + "b" + coder + "c" + rainbow + "d" + heart + "e"
        term.type(text[1:])
        screen = term.wait_for("(?m)" + re.escape(text) + " +│$")
        # tmux draws the family and the coder two cells wide, the rainbow flag and the heart one.
        expect(cursor(term)[0] == start + 11, "the cursor is at %r, not after the text" % (cursor(term),), term)
        for count, left in ((2, "a" + family + "b" + coder + "c" + rainbow + "d"), (4, "a" + family + "b"),
                            (2, "a")):
            term.keys(*["BSpace"] * count)
            screen = term.wait_until(lambda text: re.search(r"User: +%s +│$" % re.escape(left), row_of(text, "User:")),
                                     "deleting left %r" % row_of(term.screen(), "User:"))
        expect(cursor(term)[0] == start + 1, "the cursor did not follow the deletions", term)
        term.keys("BSpace")
        term.type("emoji")
        term.keys("Enter")
        screen = term.wait_for(r"(?m)Computer: +Joined: %s %s %s %s \(end\) +│$" % tuple(map(re.escape, (family, coder, rainbow, heart))))
        expect(cursor(term)[0] == start, "the cursor left the empty User field", term)
        expect(box_edges(screen) == (0, 23, 0, 79), "the frame is not whole", term)
        term.keys("C-q")
        expect_clean_exit(term)


def case_long_paste(vurl):
    # A long paste reaches the field whole and in order, and the lines pasted with it are
    # answered after it.
    with Terminal(vurl, [STEADY], utf8=True) as term:
        term.wait_for(r"Vurl - Steady")
        term.paste("START" + "abcdefghi日本" * 10000 + "END")
        term.wait_for(r"User: +.*日本END +│")
        term.keys("Home")
        term.wait_for(r"User: +STARTabcdefghi日本abc")
        term.keys("End", "Enter")
        term.wait_for(r"Computer: +Go on\.")
        term.paste("hello\rrepeat\r")
        term.wait_for(r"Computer: +Same again\.")
        term.keys("C-q")
        expect_clean_exit(term)


def case_unknown_sequences(vurl):
    # Escape sequences curses does not know never type text: those that are keys act as the
    # keys (Home as ESC [ 1 ~ under xterm-256color in tmux, a CSI-u Ctrl+A), the rest (mouse
    # reports, focus events, a colour report) are dropped whole.
    with Terminal(vurl, [STEADY], utf8=True, term="xterm-256color") as term:
        term.wait_for(r"Vurl - Steady")
        term.type("ab")
        term.keys("-H", "1b", "5b", "31", "7e")  # Home
        term.type("<")
        term.keys("-H", "1b", "5b", "34", "7e")  # End
        term.type(">")
        for sequence in ("1b 5b 3c 30 3b 31 30 3b 35 4d", "1b 5b 4d 20 21 21", "1b 5b 49", "1b 5b 4f",
                         "1b 5d 31 31 3b 72 67 62 3a 30 2f 30 2f 30 07", "1b 5b 33 7e", "1b 5b 39 39 3b 32 75"):
            term.keys("-H", *sequence.split())
        term.type("!")
        term.wait_for(r"User: +<ab>c! +[│x]")  # xterm-256color draws lines by ACS, which tmux captures as letters
        term.keys("-H", "1b", "5b", "39", "37", "3b", "35", "75")  # CSI-u Ctrl+A: About
        term.wait_for(r"Vurl Version")
        term.keys("Enter")
        term.wait_for(r"Vurl Version", gone=True)
        # Escape, then F at a person's pace, opens the menu as Alt+F does.
        term.keys("Escape")
        time.sleep(0.5)
        term.type("f")
        term.wait_for(r"Load Brain +Ctrl\+L")
        term.keys("Escape")
        term.wait_for(r"Load Brain", gone=True)
        term.wait_for(r"User: +<ab>c! +[│x]")
        term.keys("C-q")
        expect_clean_exit(term)


def case_bracketed_paste(vurl):
    # A bracketed paste is one edit; its line breaks end lines as Enter does, and a line
    # longer than 1 MiB is cut there, said on the bottom row, the rest of it dropped.
    with Terminal(vurl, [STEADY], utf8=True, term="xterm-256color") as term:
        term.wait_for(r"Vurl - Steady")
        term.paste("hello\nrepeat\n", bracketed=True)
        term.wait_for(r"Computer: +Same again\.")
        term.paste("no\x1b[31mcolour\ttab", bracketed=True)
        term.wait_for(r"User: +no\[31mcolour tab +[│x]")
        term.keys("C-u")
        term.paste("START" + "x" * (1 << 20) + "DROPPED\nrepeat\n", bracketed=True)
        term.wait_for(r"Computer: +Same again\.")
        screen = term.wait_for(r"A line longer than 1 MiB is cut there; the rest of it is dropped")
        expect("DROPPED" not in screen, "the cut part was typed", term)
        term.type("z")
        term.wait_for(r"1 MiB is cut", gone=True)
        term.keys("C-q")
        expect_clean_exit(term)


def case_monochrome(vurl):
    # A terminal without colours still shows every part, told apart by the markers.
    with Terminal(vurl, [JUNIPER], term="vt100") as term:
        term.wait_for(r"Vurl - Juniper")
        term.type("hello")
        term.keys("Enter")
        term.wait_for(r"Computer: +(%s)" % JUNIPER_HELLO)
        term.keys("C-a")
        screen = term.wait_for(r"Vurl Version: 2\.1\.0")
        expect("(i)" in screen and "[ Okay ]" in screen, "the About box lost its marker or button", term)
        term.keys("Enter")
        term.wait_for(r"Vurl Version", gone=True)
        term.keys("C-q")
        expect_clean_exit(term)


def colour_codes(text):
    """The colour parameters of the SGR sequences in `text` (foreground, background, 256 and RGB
    colours), leaving out bold, underline, reverse and the resets (39 and 49 are the default
    colours, which tmux writes in every capture)."""
    codes = []
    for parameters in re.findall(r"\x1b\[([0-9;:]*)m", text):
        for parameter in re.split(r"[;:]", parameters):
            if parameter and parameter not in ("39", "49") and (30 <= int(parameter) <= 49 or 90 <= int(parameter) <= 107):
                codes.append(parameter)
    return codes


def case_no_color(vurl):
    # NO_COLOR set to anything gives the monochrome look; set empty it asks for nothing.
    for name, environment, coloured in (("unset", {}, True), ("empty", {"NO_COLOR": ""}, True),
                                        ("set", {"NO_COLOR": "1"}, False)):
        with Terminal(vurl, [JUNIPER], environment=environment) as term:
            term.wait_for(r"Vurl - Juniper")
            term.keys("C-a")
            term.wait_for(r"Vurl Version: 2\.1\.0")
            looks = term.screen_with_looks()
            expect(bool(colour_codes(looks)) == coloured, "NO_COLOR %s: colour codes %r" % (name, colour_codes(looks)), term)
            if not coloured:
                # The parts are still told apart: the menu bar and the focused button in reverse.
                expect("\x1b[7m" in looks, "NO_COLOR %s: no reverse video" % name, term)
            term.keys("Enter", "C-q")
            expect_clean_exit(term)


def case_undecodable_byte(vurl):
    # Under a locale that cannot decode a byte, the byte is one replacement and typing goes on.
    with Terminal(vurl, [STEADY], environment={"LC_ALL": "C"}) as term:
        term.wait_for(r"Vurl - Steady")
        term.type("ab")
        term.keys("-H", "e9")
        term.type("cd")
        term.wait_for(r"User: +ab\?cd ")
        term.keys("-H", "ff", "c3", "a9")
        term.type("e")
        term.wait_for(r"User: +ab\?cd\?\?\?e ")
        # Enter still answers, and the next line too.
        term.keys("Enter")
        term.wait_for(r"Computer: +Go on\.")
        term.type("hello")
        term.keys("Enter")
        term.wait_for(r"Computer: +Hello from the fixture\.")
        term.keys("C-q")
        expect_clean_exit(term)


def latin1_locale(folder):
    """A Latin-1 locale built into `folder` for LOCPATH, as its name; None where localedef
    or the locale sources (the locales package) are missing."""
    if shutil.which("localedef") is None:
        return None
    result = subprocess.run(["localedef", "-i", "fr_FR", "-f", "ISO-8859-1", os.path.join(folder, "fr_FR.ISO-8859-1")],
                            capture_output=True)
    return "fr_FR.ISO-8859-1" if os.path.isdir(os.path.join(folder, "fr_FR.ISO-8859-1")) else None


def case_locales(vurl):
    # The brain gets the bytes the keys sent, in the terminal's encoding, as through a pipe:
    # UTF-8 under a UTF-8 locale, the same bytes under C, Latin-1 under a Latin-1 locale.
    folder = tempfile.mkdtemp(prefix="vurl-locales-")
    brain = os.path.join(folder, "cafe.brn")
    with open(brain, "wb") as f:
        # Each pattern ends in ASCII: a brain's patterns lose non-ASCII bytes at their ends.
        f.write(b"n>> Cafe\nv>> 5\ns>> caf\xc3\xa9 ok\nr>> Matched the UTF-8 bytes.\n<<<\n"
                b"s>> caf\xe9 ok\nr>> Matched the Latin-1 byte.\n<<<\ne>>\nr>> No match.\n<<<\ne?>\nr>> No.\n<<<\n")
    latin1 = latin1_locale(folder)
    rows = [("UTF-8", {"LC_ALL": "C.UTF-8"}, lambda t: t.type("caf\u00e9 ok"), "UTF-8 bytes"),
            ("C", {"LC_ALL": "C"}, lambda t: t.type("caf\u00e9 ok"), "UTF-8 bytes")]
    if latin1:
        rows.append(("Latin-1", {"LC_ALL": latin1, "LOCPATH": folder},
                     lambda t: (t.type("caf"), t.keys("-H", "e9"), t.type(" ok")), "Latin-1 byte"))
    else:
        print("note: no Latin-1 locale could be built (localedef, the locales package); that row is left out")
    try:
        for name, environment, typing, matched in rows:
            with Terminal(vurl, [brain], utf8=True, environment=environment) as term:
                term.wait_for(r"Vurl - Cafe")
                typing(term)
                try:
                    term.wait_for(r"User: +caf\S* ok ")  # a UTF-8 tmux cannot show a Latin-1 byte
                except Failure as failure:
                    raise Failure("%s: %s" % (name, failure))
                term.keys("Enter")
                try:
                    term.wait_for(r"Computer: +Matched the %s\." % matched)
                except Failure as failure:
                    raise Failure("%s: %s" % (name, failure))
                term.keys("C-q")
                expect_clean_exit(term)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def case_editing_keys(vurl):
    # The shell's editing keys in the User field, while Ctrl+A stays About.
    with Terminal(vurl, [STEADY], utf8=True) as term:
        term.wait_for(r"Vurl - Steady")
        term.type("one two three")
        term.keys("C-w")
        term.wait_for(r"User: +one two +│")
        term.type("2")
        term.keys("Home")
        term.type(">")
        term.keys("C-e")
        term.type("<")
        term.wait_for(r"User: +>one two 2< ")
        term.keys("Left", "Left", "Left", "C-k")
        term.wait_for(r"User: +>one two +│")
        term.keys("Left", "Left", "Left", "C-u")
        term.wait_for(r"User: +two +│")
        term.keys("C-a")
        term.wait_for(r"Vurl Version: 2\.1\.0")
        term.keys("Enter")
        term.wait_for(r"Vurl Version", gone=True)
        term.wait_for(r"User: +two +│")
        # A character that shares its number with a curses key code only types: U+0157 in the
        # open menu chooses nothing.
        term.keys("F10")
        term.wait_for(r"Load Brain")
        term.type("\u0157")
        # The menu is still open after it, with nothing chosen: an arrow walks it on to About.
        term.keys("Down", "Enter")
        screen = term.wait_for(r"Vurl Version: 2\.1\.0")
        expect("Folder:" not in screen, "U+0157 chose the menu item", term)
        term.keys("Enter")
        term.wait_for(r"Vurl Version", gone=True)
        term.wait_for(r"User: +two +│")
        term.keys("Enter")
        term.wait_for(r"Computer: +Go on\.")
        term.keys("C-q")
        expect_clean_exit(term)


def case_history(vurl):
    # Up and Down in the User field recall the lines entered before, as in a shell, and come
    # back to the line being typed.
    with Terminal(vurl, [STEADY], utf8=True) as term:
        term.wait_for(r"Vurl - Steady")
        for line, answer in (("hello", "Hello from the fixture"), ("repeat", "Same again")):
            term.type(line)
            term.keys("Enter")
            term.wait_for(r"Computer: +%s\." % answer)
        term.type("draft")
        for key, shown in (("Up", "repeat"), ("Up", "hello"), ("Up", "hello"), ("Down", "repeat"), ("Down", "draft"),
                           ("Up", "repeat")):
            term.keys(key)
            term.wait_for(r"User: +%s +│" % shown)
        term.keys("Up", "Enter")
        term.wait_for(r"Computer: +Hello from the fixture\.")
        term.keys("C-q")
        expect_clean_exit(term)


def case_suspend(vurl):
    # Ctrl+Z stops vurl and gives the shell a sane terminal; fg brings the window back whole,
    # at the terminal's size then, with what was typed. A SIGTSTP from outside does the same.
    with Terminal(vurl, [JUNIPER], interactive=True) as term:
        term.wait_for(r"^\$")
        term.type(term.vurl_line)
        term.keys("Enter")
        term.wait_for(r"Vurl - Juniper")
        term.type("kept")
        term.wait_for(r"User: +kept")
        term.keys("C-z")
        term.wait_for(r"Stopped")
        term.wait_for(r"Vurl - Juniper", gone=True)
        term.type("stty -a | tr ' ' '\\n' | grep -x -e icanon -e -icanon -e echo -e -echo")
        term.keys("Enter")
        term.wait_for(r"(?m)^icanon\n^echo$")
        term.resize(100, 30)
        term.type("fg")
        term.keys("Enter")
        screen = term.wait_until(lambda text: box_edges(text) == (0, 29, 0, 99), "fg did not bring the window back at 100x30")
        expect("Stopped" not in screen and "icanon" not in screen, "the window was not repainted whole", term)
        expect(re.search(r"User: +kept", screen), "the typed text was lost", term)
        # Still alive to keys: Enter answers.
        term.keys("Enter")
        term.wait_for(r"Computer: +\S")

        os.kill(term.pid(), signal.SIGTSTP)
        term.wait_for(r"Stopped")
        term.type("fg")
        term.keys("Enter")
        term.wait_for(r"Vurl - Juniper")
        term.keys("C-q")
        term.wait_for(r"Vurl - Juniper", gone=True)
        term.type(term.after_line)
        term.keys("Enter")
        expect_clean_exit(term)


def case_commands(vurl):
    # While a "<sys>" command runs the terminal is the shell's, on a blank screen: what it
    # prints stays until a key is pressed (as after vim's :!), then the window is drawn whole
    # over it; a command that printed nothing gives the window back at once. A command reads
    # the terminal, as under a shell; keys typed while one that does not read runs are the
    # window's.
    with Terminal(vurl, [COMMANDS]) as term:
        term.wait_for(r"Vurl - Commands")
        term.type("print")
        term.keys("Enter")
        screen = term.wait_for(r"Press Enter to return to the window")
        expect(screen.startswith("PRINTED BY THE COMMAND\n") and "Vurl - Commands" not in screen,
               "the command's output is not alone on its screen", term)
        time.sleep(0.3)
        expect("PRINTED" in term.screen(), "the output did not wait for a key", term)
        term.keys("Enter")
        screen = term.wait_until(lambda text: box_edges(text) == (0, 23, 0, 79), "the window did not come back whole")
        expect("PRINTED" not in screen and "to return" not in screen, "the command's output was not painted over", term)
        term.type("read")
        term.keys("Enter")
        term.wait_for(r"Vurl - Commands", gone=True)
        term.type("for the command")
        term.keys("Enter")
        screen = term.wait_for(r"READ DONE")
        expect("for the command" in screen, "the command did not read the terminal", term)
        term.wait_for(r"Press Enter to return")
        term.keys("Enter")
        term.wait_for(r"Vurl - Commands")
        term.type("hello")
        term.keys("Enter")
        term.wait_for(r"Computer: +Hello from the commands\.")
        screen = term.wait_until(lambda text: box_edges(text) == (0, 23, 0, 79), "the window is not whole")
        expect("READ DONE" not in screen and "for the command" not in screen, "what the command wrote was not painted over", term)
        # A command that prints nothing visible (it hides the cursor and asks for mouse
        # reports) gives the window back without a key, and leaves neither mode behind.
        term.type("modes")
        term.keys("Enter")
        term.wait_for(r"User: +modes", gone=True)
        term.wait_for(r"Vurl - Commands")
        term.wait_until(lambda text: term.tmux("display-message", "-p", "#{mouse_any_flag} #{cursor_flag}").split()
                        == ["0", "1"], "the command's modes stayed")
        term.keys("C-q")
        expect_clean_exit(term)

    # Ended by a signal while a command's output waits for its key: the normal screen comes
    # back as the shell had it, with no farewell on it.
    with Terminal(vurl, [COMMANDS]) as term:
        term.wait_for(r"Vurl - Commands")
        term.type("print")
        term.keys("Enter")
        term.wait_for(r"Press Enter to return to the window")
        os.kill(term.pid(), signal.SIGTERM)
        expect_clean_exit(term, 128 + signal.SIGTERM)
        expect(term.tmux("display-message", "-p", "#{alternate_on}").strip() == "0", "left on the command's screen", term)
        expect("Computer:" not in term.screen(), "a farewell was printed for a quit by a signal", term)


def case_first_frame(vurl):
    # The first frame is drawn once, whole and at the terminal's size, in one write, so a
    # terminal never shows half of it. strace keeps vurl's writes to the terminal.
    if shutil.which("strace") is None:
        raise Failure("strace is not installed (scripts/install-deps test installs it)")
    folder = tempfile.mkdtemp(prefix="vurl-trace-")
    trace = os.path.join(folder, "writes")
    # LeakSanitizer cannot stop the world under a tracer; the other checks stay on.
    asan = ":".join(o for o in (os.environ.get("ASAN_OPTIONS", ""), "detect_leaks=0") if o)
    try:
        with Terminal("strace", ["-f", "-qq", "-s", "10000000", "-e", "trace=write", "-o", trace, vurl, JUNIPER],
                        environment={"ASAN_OPTIONS": asan}) as term:
            screen = term.wait_for(r"Vurl - Juniper")
            expect(box_edges(screen) == (0, 23, 0, 79), "the window does not fill 80x24", term)
            term.keys("C-q")
            expect_clean_exit(term)
            with open(trace, errors="replace") as f:
                writes = re.findall(r'^(?:\d+ +)?write\(1, "((?:[^"\\]|\\.)*)"', f.read(), re.M)
            corner, far_corner = "\\342\\224\\214", "\\342\\224\\230"  # ┌ and ┘, as strace escapes them
            frames = [i for i, text in enumerate(writes) if corner in text]
            expect(len(frames) == 1, "%d writes hold the window's corner: %r" % (len(frames), [writes[i][:200] for i in frames]), term)
            frame = writes[frames[0]]
            for part in (far_corner, "Vurl - Juniper", "Computer:", "User:", "(Press Enter)"):
                expect(part in frame, "the first frame's write lacks %r" % part, term)
            expect(not any("\\342\\224" in text or "File" in text for text in writes[:frames[0]]),
                   "something was drawn before the first frame", term)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def case_long_box(vurl):
    # A brain's box taller than the terminal scrolls with PgDn and PgUp, saying where the
    # reader is, so no word is out of reach; its button stays on the screen.
    folder = tempfile.mkdtemp(prefix="vurl-box-")
    brain = os.path.join(folder, "long.brn")
    words = " ".join("word%d" % k for k in range(3000))
    with open(brain, "w") as f:
        f.write("n>> Long\nv>> 5\ns>> box\nr>> <b>%s\n<<<\ne>>\nr>> Go on.\n<<<\ne?>\nr>> No.\n<<<\n" % words)
    try:
        with Terminal(vurl, [brain]) as term:
            term.wait_for(r"Vurl - Long")
            term.type("box")
            term.keys("Enter")
            screen = term.wait_for(r"PgUp/PgDn: lines 1-\d+ of \d+")
            expect("[ Okay ]" in screen and "word0 " in screen and "word2999" not in screen,
                   "the box does not start at its first line with its button shown", term)
            total = int(re.search(r"lines 1-\d+ of (\d+)", screen).group(1))
            for _ in range(total):
                term.keys("NPage")
            screen = term.wait_for(r"PgUp/PgDn: lines \d+-%d of %d" % (total, total))
            expect("word2999" in screen and "[ Okay ]" in screen, "PgDn never reached the last word", term)
            first_row = next(line for line in screen.split("\n") if "word" in line)
            expect("(!)" in first_row, "the marker did not stay on the box's first row", term)
            term.keys("PPage")
            term.wait_for(r"word2999", gone=True)
            term.keys("Enter")
            term.wait_for(r"INTERPRETER ERROR", gone=True)
            term.type("hello")
            term.keys("Enter")
            term.wait_for(r"Computer: +Go on\.")
            term.keys("C-q")
            expect_clean_exit(term)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


CASES = {
    "conversation": case_conversation,
    "farewell": case_farewell,
    "no-brain-warning": case_no_brain_warning,
    "load-brain-through-panel": case_load_brain_through_panel,
    "about-box": case_about_box,
    "quit-keys": case_quit_keys,
    "resize": case_resize,
    "unknown-sequences": case_unknown_sequences,
    "bracketed-paste": case_bracketed_paste,
    "monochrome": case_monochrome,
    "resize-under-alert": case_resize_under_alert,
    "wide-text": case_wide_text,
    "joined-emoji": case_joined_emoji,
    "long-paste": case_long_paste,
    "no-color": case_no_color,
    "undecodable-byte": case_undecodable_byte,
    "locales": case_locales,
    "editing-keys": case_editing_keys,
    "history": case_history,
    "suspend": case_suspend,
    "commands": case_commands,
    "first-frame": case_first_frame,
    "long-box": case_long_box,
}


def main():
    vurl, case = sys.argv[1], sys.argv[2]
    if shutil.which("tmux") is None:
        print("tmux is not installed (scripts/install-deps test installs it)")
        return 1
    try:
        CASES[case](os.path.abspath(vurl))
    except Failure as failure:
        print("FAIL %s: %s" % (case, failure))
        return 1
    print("ok   %s" % case)
    return 0


if __name__ == "__main__":
    sys.exit(main())
