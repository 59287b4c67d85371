#!/usr/bin/python3
"""The editor files for brains, validated against the schemas the distribution ships and
loaded by each editor's own highlighting engine, which must colour a probe brain as the
interpreter reads it.

usage: editor_files.py SOURCE_DIR WORK_DIR
"""
import os
import re
import shutil
import subprocess
import sys

source, work = sys.argv[1], sys.argv[2]
editors = os.path.join(source, "tools", "editors")
probe = os.path.join(source, "tests", "tools", "brains", "highlight.brn")
failures = []

# (line, column, what the interpreter reads there), lines and columns from 1, columns in
# characters.
EXPECTED = [
    (1, 1, "remark"), (1, 16, "marker"), (1, 20, "stimulus"),
    # The first byte after a marker is its separator, whatever it is, never part of the value.
    (2, 1, "marker"), (2, 4, "plain"), (2, 5, "name"),
    (3, 1, "marker"), (3, 4, "plain"), (3, 5, "version"),
    (4, 1, "marker"), (4, 5, "stimulus"), (4, 11, "marker"), (4, 15, "stimulus"),
    # A response that holds "@@" is rebuilt with a leading blank, so its "<q>" is text.
    (5, 1, "marker"), (5, 5, "plain"), (5, 9, "plain"), (5, 13, "directive"),
    (6, 5, "plain"), (6, 9, "plain"),
    (7, 1, "marker"), (8, 1, "marker"),
    # A no-break or ideographic space before a directive is trimmed like a blank; as the
    # separator, its first byte is taken and the rest stays, so the directive is text.
    (9, 1, "marker"), (9, 6, "directive"), (9, 10, "plain"),
    (10, 1, "marker"), (10, 5, "plain"),
    (11, 5, "plain"), (11, 6, "directive"),
    (12, 5, "stimulus"), (12, 8, "stimulus"),
    (14, 4, "plain"), (14, 5, "stimulus"),
    (15, 4, "plain"), (15, 5, "directive"), (15, 8, "plain"),
    (17, 4, "plain"), (17, 5, "stimulus"),
    (18, 5, "plain"), (18, 15, "plain"),
    (20, 4, "plain"), (20, 5, "stimulus"),
    # Only an item that starts with "@@" is a word, and items part at spaces alone; the
    # trimmed response's first item starts after any blanks.
    (21, 10, "plain"), (21, 18, "plain"), (21, 25, "directive"),
    (24, 5, "plain"), (24, 14, "directive"),
    (27, 4, "plain"), (27, 5, "directive"),
    # A marker that ends its line has the line feed as separator: the next line is its value.
    (30, 1, "marker"), (31, 1, "plain"), (31, 3, "directive"), (31, 7, "plain"),
    (33, 1, "marker"), (34, 1, "stimulus"), (34, 6, "stimulus"),
    (35, 1, "marker"), (36, 1, "directive"), (36, 5, "plain"),
    # The text after "<<<", "e>>" and "e?>" is never read.
    (37, 1, "marker"), (37, 5, "plain"), (38, 5, "plain"), (43, 5, "plain"),
    (41, 4, "plain"), (41, 5, "plain"), (41, 6, "directive"),
    # A response marker inside a response is another response of the block, read the same way.
    (47, 8, "marker"), (47, 12, "directive"), (48, 11, "directive"),
    (49, 10, "marker"), (50, 1, "directive"), (50, 5, "plain"),
]


def expect(editor, got):
    for line, column, want in EXPECTED:
        if got.get((line, column)) != want:
            failures.append("%s: %d:%d is %r, expected %r" % (editor, line, column, got.get((line, column)), want))


def run(args, **kwargs):
    return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, **kwargs)


def fresh(name):
    path = os.path.join(work, name)
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


# GtkSourceView 4 and 5: the RELAX NG schema each ships.
lang = os.path.join(editors, "vurlbrain.lang")
for version in ("4", "5"):
    schema = "/usr/share/gtksourceview-%s/language-specs/language2.rng" % version
    result = run(["xmllint", "--noout", "--relaxng", schema, lang])
    if result.returncode != 0:
        failures.append("gtksourceview-%s schema: %s" % (version, result.stderr.strip()))

# GtkSourceView's own engine, through its introspection bindings. A style scheme gives each
# of our styles its own colour, so the colour of a character names its style.
import gi  # noqa: E402
gi.require_version("GtkSource", "4")
from gi.repository import GtkSource  # noqa: E402

styles = ["remark", "marker", "name", "version", "stimulus", "directive"]
schemes_dir = fresh("gtksourceview-schemes")
with open(os.path.join(schemes_dir, "probe.xml"), "w") as scheme:
    scheme.write('<style-scheme id="probe" name="Probe" version="1.0">\n')
    for k, style in enumerate(styles):
        scheme.write('<style name="vurlbrain:%s" foreground="#0000%02x"/>\n' % (style, k + 1))
    scheme.write("</style-scheme>\n")
languages = GtkSource.LanguageManager()
languages.set_search_path([editors] + languages.get_search_path())
language = languages.get_language("vurlbrain")
if language is None:
    failures.append("gtksourceview: the language did not load")
else:
    if language.get_mime_types() != ["text/x-vnd.Dwex-vurlbrain"] or language.get_globs() != ["*.brn"]:
        failures.append("gtksourceview: tied to %s %s" % (language.get_mime_types(), language.get_globs()))
    if languages.guess_language("juniper.brn", None) != language:
        failures.append("gtksourceview: *.brn is not guessed as a brain")
    schemes = GtkSource.StyleSchemeManager()
    schemes.set_search_path([schemes_dir])
    buffer = GtkSource.Buffer.new_with_language(language)
    buffer.set_style_scheme(schemes.get_scheme("probe"))
    buffer.set_text(open(probe, encoding="utf-8").read())
    buffer.ensure_highlight(buffer.get_start_iter(), buffer.get_end_iter())
    got = {}
    for line, column, _ in EXPECTED:
        at = buffer.get_iter_at_line_offset(line - 1, column - 1)
        # Tags come outermost first; the innermost context wins.
        names = [styles[round(t.props.foreground_rgba.blue * 255) - 1] for t in at.get_tags() if t.props.foreground_set]
        got[(line, column)] = names[-1] if names else "plain"
    expect("gtksourceview", got)

# KSyntaxHighlighting: its own command-line highlighter, finding the definition where Kate
# looks, and its format trace.
kde = fresh("kde")
syntax = os.path.join(kde, "org.kde.syntax-highlighting", "syntax")
os.makedirs(syntax)
shutil.copy(os.path.join(editors, "vurlbrain.xml"), syntax)
env = dict(os.environ, XDG_DATA_DIRS=kde, XDG_DATA_HOME=os.path.join(kde, "home"), QT_QPA_PLATFORM="offscreen")
result = run(["xmllint", "--noout", os.path.join(editors, "vurlbrain.xml")])
if result.returncode != 0:
    failures.append("ksyntaxhighlighting xml: " + result.stderr.strip())
listing = run(["kate-syntax-highlighter", "--list"], env=env)
if "Vurl Brain" not in listing.stdout.splitlines():
    failures.append("ksyntaxhighlighting: the definition is not listed")
traced = run(["kate-syntax-highlighter", "-f", "ansi", "--syntax-trace", "format", probe], env=env)
if traced.returncode != 0 or traced.stderr.strip():
    failures.append("ksyntaxhighlighting: %s" % traced.stderr.strip())
kde_names = {"Remark": "remark", "Marker": "marker", "Name": "name", "Version": "version", "Stimulus": "stimulus",
             "Directive": "directive", "Response": "plain", "Separator": "plain", "Text": "plain"}
# Each source line is followed by a line of bars where each format starts, then lines that
# name those formats at the bars' columns.
out = [re.sub(r"\x1b\[[0-9;]*[A-Za-z]", "", line) for line in traced.stdout.split("\n")]
source_lines = open(probe, encoding="utf-8").read().split("\n")[:-1]
got = {}
at = 0
for number, text in enumerate(source_lines, 1):
    while at < len(out) and out[at] != text:
        at += 1
    if at + 1 >= len(out):
        break
    starts = [k for k, c in enumerate(out[at + 1]) if c == "|"]
    names = {}
    below = at + 2
    while below < len(out) and (number == len(source_lines) or out[below] != source_lines[number]):
        for k in starts:
            row = out[below]
            starts_here = k < len(row) and (k == 0 or row[k - 1] in " |")
            match = re.match(r"[A-Za-z]+", row[k:]) if starts_here else None
            if match and k not in names:
                names[k] = match.group(0)
        below += 1
    for line, column, _ in EXPECTED:
        if line == number:
            region = max([k for k in starts if k <= column - 1], default=None)
            got[(line, column)] = kde_names.get(names.get(region), names.get(region))
    at = below
expect("ksyntaxhighlighting", got)

# Vim: the ftdetect and syntax files on the runtime path, probed with synID().
vim = fresh("vim")
report = os.path.join(vim, "report")
script = os.path.join(vim, "probe.vim")
# synID() counts columns in bytes.
probe_lines = open(probe, encoding="utf-8").read().split("\n")
with open(script, "w") as f:
    f.write("let s:out = ['filetype ' . &filetype]\n")
    for line, column, _ in EXPECTED:
        byte = len(probe_lines[line - 1][:column - 1].encode("utf-8")) + 1
        f.write("call add(s:out, '%d %d ' . synIDattr(synID(%d, %d, 1), 'name'))\n" % (line, column, line, byte))
    f.write("call add(s:out, 'errors ' . v:errmsg)\n")
    f.write("call writefile(s:out, '%s')\nqall!\n" % report)
result = run(["vim", "-N", "-u", "NONE", "-i", "NONE", "-es", "--cmd", "set encoding=utf-8",
              "--cmd", "set rtp^=" + os.path.join(editors, "vim"),
              "-c", "filetype on", "-c", "syntax on", "-c", "edit " + probe, "-c", "source " + script])
vim_names = {"vurlRemark": "remark", "vurlMarker": "marker", "vurlInnerMarker": "marker",
             "vurlInnerResponse": "marker", "vurlName": "name",
             "vurlVersion": "version", "vurlStimulus": "stimulus", "vurlLeadingDirective": "directive",
             "vurlLeadingWord": "directive", "vurlWord": "directive", "vurlResponse": "plain",
             "vurlLeadingBlanks": "plain", "vurlNameSeparator": "plain", "vurlVersionSeparator": "plain",
             "vurlStimulusSeparator": "plain", "vurlResponseSeparator": "plain", "": "plain"}
lines = open(report).read().splitlines() if os.path.exists(report) else []
if not lines or lines[0] != "filetype vurlbrain":
    failures.append("vim: a .brn file is not of filetype vurlbrain: %s" % (lines[:1] or result.stderr))
if lines and lines[-1] != "errors ":
    failures.append("vim: " + lines[-1])
got = {}
for entry in lines[1:-1]:
    parts = entry.split(" ")
    got[(int(parts[0]), int(parts[1]))] = vim_names.get(parts[2] if len(parts) > 2 else "", parts[2])
expect("vim", got)

for failure in failures:
    print(failure)
print("editor files: %s" % ("ok" if not failures else "%d failures" % len(failures)))
sys.exit(1 if failures else 0)
