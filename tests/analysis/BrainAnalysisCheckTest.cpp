// Each row plants one fault in an otherwise clean brain and names every diagnostic the
// analysis must give, at its line and column; a row with none expected is a brain that
// must pass clean. Extra diagnostics fail a row as much as missing ones.

#include "analysis/BrainAnalysis.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Severity = BrainAnalysis::Severity;

// One diagnostic a row demands. Lines and columns count from 1, and columns count bytes, not
// characters: in "r>> x\xc0\xa0" the byte 0xa0 stands at column 7.
struct Expected {
    int line;
    int column;
    Severity severity;
    // Matched anywhere in the diagnostic's text, so wording outside the fragment may change
    // without breaking the row.
    const char* fragment; // a part of the text that says what is wrong
};

struct Row {
    const char* name;
    std::string brain;
    std::vector<Expected> expected;
};

// A clean name, version and else blocks around a body that starts on line 3.
std::string Framed(const std::string& body)
{
    return "n>> Tess\nv>> 5.1\n" + body + "e>>\nr>> Go on.\n<<<\ne?>\nr>> No idea.\n<<<\n";
}

// ASCII text as UTF-16, as an editor saves it when asked for "Unicode".
std::string Utf16(const std::string& ascii, bool bigEndian, bool withMark)
{
    // Both marks are free of NUL bytes, so they can come from plain literals. The zero bytes of
    // the text itself have to be added one by one.
    std::string out = withMark ? (bigEndian ? "\xfe\xff" : "\xff\xfe") : "";
    for (char c : ascii) {
        // Each ASCII character becomes two bytes, one of them zero. Big-endian "n" is 00 6e, so
        // that brain begins with a NUL and is also reported as empty. The little-endian one has
        // its mark and the "n" before the first NUL, so it is not called empty but lacks all four
        // markers.
        out += bigEndian ? '\0' : c;
        out += bigEndian ? c : '\0';
    }
    return out;
}

// Used for both the wanted and the received list, so the two print alike. Whatever is neither an
// error nor a warning prints as a note.
const char* SeverityName(Severity severity)
{
    return severity == Severity::Error ? "error" : severity == Severity::Warning ? "warning" : "note";
}

// Starts each entry on a new line in the form "line:column: severity: text", the same layout as
// the wanted list, so that a failed row can be compared by eye. An empty list gives an empty
// string.
std::string Describe(const std::vector<BrainAnalysis::Diagnostic>& diagnostics)
{
    std::string out;
    for (const BrainAnalysis::Diagnostic& d : diagnostics)
        out += "\n  " + std::to_string(d.line) + ":" + std::to_string(d.column) + ": " + SeverityName(d.severity) + ": "
            + d.text;
    return out;
}

TEST(BrainAnalysisCheck, FindsEachPlantedFaultAtItsLine)
{
    // Used once as a stimulus, giving the note of 300 characters, and twice in a row as a
    // response, giving the one of 600.
    const std::string longText(300, 'x');
    std::string manyResponses;
    for (int k = 0; k < 33; ++k)
        manyResponses += "r>> answer " + std::to_string(k) + "\n";
    // Built at run time, because many brains come from Framed, Utf16 or the strings above. Rows
    // with an empty list matter as much as the others: they pin down what must not be reported,
    // such as blanks before a marker, the same word under "p>>" and "p?>", or a Latin-1 byte in
    // the middle of a response.
    const Row rows[] = {
        // Clean brains: nothing to say.
        { "clean", Framed("s>> hello\nr>> Hi.\n  r>> Hello @@1 there\n<<<\np>> cat\nr>> Meow.\n<<<\np?> my cat\nr>> Yes.\n<<<\n"), {} },
        // Near misses of a marker, each at the typo's own line and column.
        { "response marker one > short", Framed("s>> hey\nr>> Hey.\nr> Aye.\n<<<\n"),
          { { 5, 1, Severity::Warning, "\"r>\" is not a marker: did you mean \"r>>\"?" } } },
        { "response marker in capitals", Framed("s>> hey\nr>> Hey.\nR>> Aye.\n<<<\n"),
          { { 5, 1, Severity::Warning, "did you mean \"r>>\"? The line is read as a remark, so this response is never drawn" } } },
        { "head with a blank inside", Framed("s >> hi\n"), { { 3, 1, Severity::Warning, "\"s >>\" is not a marker" } } },
        { "question mark on the wrong side", Framed("p>? lonely\n"), { { 3, 1, Severity::Warning, "did you mean \"p?>\"" } } },
        { "else marker, question mark on the wrong side", "n>> T\nv>> 5\ne>>\nr>> a\n<<<\ne>?\nr>> b\n<<<\n",
          { { 1, 1, Severity::Error, "no \"e?>\"" }, { 6, 1, Severity::Warning, "did you mean \"e?>\"" },
              { 7, 1, Severity::Warning, "stands in no block" } } },
        { "end marker one < short, said before what it causes", Framed("s>> a\nr>> A\n<<\ns>> b\nr>> B\n<<<\n"),
          { { 5, 1, Severity::Warning, "\"<<\" is not an end marker" }, { 3, 1, Severity::Warning, "before the next head" } } },
        { "end marker one < too many", Framed("s>> a\nr>> A\n<<<<\n"),
          { { 5, 1, Severity::Warning, "\"<<<<\" is read as the end marker" },
              { 5, 2, Severity::Warning, "inside a line is still a marker" } } },
        { "a value line is not a head", Framed("s>> a\nr>>\nS>> shout\n<<<\n"),
          { { 4, 1, Severity::Warning, "the next line is read as this response" } } },
        { "directive in capitals", Framed("s>> bye\nr>> <Q> Bye.\n<<<\n"),
          { { 4, 5, Severity::Warning, "\"<Q>\" is shown as text: directives are written in lower case" } } },
        // What can never come out as meant.
        { "question partial that every question contains", Framed("p?> ?\nr>> a\n<<<\np?> why\nr>> b\n<<<\n"),
          { { 6, 1, Severity::Warning, "every question contains \"?\"" } } },
        { "echo beyond an exact stimulus's words", Framed("s>> hey\nr>> Hi @@2\n<<<\n"),
          { { 4, 8, Severity::Warning, "\"@@2\" is always empty here" } } },
        { "statement partial ending in a question mark", Framed("p>> really?\nr>> Yes.\n<<<\n"),
          { { 3, 1, Severity::Warning, "did you mean \"p?>\"?" } } },
        { "empty box", Framed("s>> info\nr>> <b>\n<<<\n"), { { 4, 5, Severity::Warning, "shows an empty box" } } },
        { "partials of different kinds do not shadow", Framed("p>> cat\nr>> a\n<<<\np?> cat\nr>> b\n<<<\n"), {} },
        { "leading blanks before a marker", Framed("  s>> a\n\tr>> b\n <<<\n"), {} },

        // Errors: what the interpreter reports or cannot answer.
        { "empty file", "",
          { { 1, 1, Severity::Error, "empty" }, { 1, 1, Severity::Error, "no \"n>>\"" },
              { 1, 1, Severity::Error, "no \"v>>\"" } } },
        { "no name line", "v>> 5\ne>>\nr>> a\n<<<\ne?>\nr>> b\n<<<\n", { { 1, 1, Severity::Error, "Name marker not found" } } },
        { "no version line", "n>> A\ne>>\nr>> a\n<<<\ne?>\nr>> b\n<<<\n",
          { { 1, 1, Severity::Error, "Version marker not found" } } },
        { "unsupported version", "n>> A\nv>> 6\ne>>\nr>> a\n<<<\ne?>\nr>> b\n<<<\n",
          { { 2, 1, Severity::Error, "only \"5\" and \"5.1\"" } } },
        { "the report quotes the version as loading shows it", "n>> A\nv>> 7\ne>>\nr>> a\n<<<\ne?>\nr>> b\n<<<\n",
          { { 2, 1, Severity::Error, "reports \"Brain scripting language version not supported: 7\"" } } },
        { "version with a trailing blank", "n>> A\nv>> 5 \ne>>\nr>> a\n<<<\ne?>\nr>> b\n<<<\n",
          { { 2, 1, Severity::Error, "ends in a blank" } } },
        { "version without separator", "n>> A\nv>>5\ne>>\nr>> a\n<<<\ne?>\nr>> b\n<<<\n",
          { { 2, 1, Severity::Error, "write \"v>> 5\"" } } },
        { "CRLF file", "n>> A\r\nv>> 5\r\ne>>\r\nr>> a\r\n<<<\r\ne?>\r\nr>> b\r\n<<<\r\n",
          { { 1, 6, Severity::Warning, "CRLF line ending (and 7 more lines)" },
              { 2, 1, Severity::Error, "ends in a carriage return" } } },
        { "no else block for statements", "n>> A\nv>> 5\ne?>\nr>> b\n<<<\n",
          { { 1, 1, Severity::Error, "Else marker not found: e>>" } } },
        { "no else block for questions", "n>> A\nv>> 5\ne>>\nr>> b\n<<<\n",
          { { 1, 1, Severity::Error, "Else marker not found: e?>" } } },

        // Markers inside lines, read as what they are.
        { "exact head inside a remark", Framed("Use s>> for exact lines.\nr>> x\n<<<\n"),
          { { 3, 5, Severity::Warning, "exact-stimulus block for \"for exact lines.\"" } } },
        { "partial head inside a response", Framed("s>> a\nr>> see p>> b\n<<<\n"),
          { { 4, 9, Severity::Warning, "no response before its \"<<<\" at line 5" },
              { 4, 9, Severity::Warning, "partial-stimulus block for statements for \"b\"" } } },
        { "response marker inside a remark in a block", Framed("s>> a\nr>> x\nNote: r>> y\n<<<\n"),
          { { 5, 7, Severity::Warning, "a response of the block at line 3" } } },
        { "end marker inside a response", Framed("s>> a\nr>> I <<< arrows\nr>> lost\n<<<\n"),
          { { 4, 7, Severity::Warning, "the end of the block at line 3" },
              { 5, 1, Severity::Warning, "stands in no block, so nothing draws it: the block before it ended at the \"<<<\" at line 4" } } },
        { "response after its block's end", Framed("s>> a\nr>> x\n<<<\nr>> forgotten\n<<<\n"),
          { { 6, 1, Severity::Warning, "the block before it ended at the \"<<<\" at line 5" } } },
        { "response before any block", Framed("r>> too early\ns>> a\nr>> x\n<<<\n"),
          { { 3, 1, Severity::Warning, "stands before any block" } } },
        { "response marker in a remark outside every block", Framed("Write r>> for a response.\n"),
          { { 3, 7, Severity::Warning, "it stands in no block, so nothing draws it" } } },
        { "end marker in a remark outside every block", Framed("Close with <<< please.\n"),
          { { 3, 12, Severity::Warning, "it ends no block" } } },
        { "exact marker inside an exact stimulus", Framed("s>> what is s>> for\nr>> a\n<<<\n"),
          { { 3, 13, Severity::Warning, "inside the stimulus of the \"s>>\" at line 3" } } },
        { "second else block", Framed("") + "e>>\nr>> never\n<<<\n",
          { { 9, 1, Severity::Warning, "a second \"e>>\" is never read: only the first, at line 3" } } },
        { "name marker inside a remark above the name", "About n>> Bob\nn>> Tess\nv>> 5\ne>>\nr>> a\n<<<\ne?>\nr>> b\n<<<\n",
          { { 1, 7, Severity::Warning, "the name line: the value is \"Bob\"" },
              { 2, 1, Severity::Warning, "a second \"n>>\" is ignored: the name is \"Bob\"" } } },

        // Stimuli that never answer.
        { "exact stimulus equal to an earlier one", Framed("s>> Hi\nr>> a\n<<<\ns>>  hI \nr>> b\n<<<\n"),
          { { 6, 1, Severity::Warning, "the same as the one at line 3" } } },
        { "partial stimulus containing an earlier one", Framed("p>> cat\nr>> a\n<<<\np>> My Cat\nr>> b\n<<<\n"),
          { { 6, 1, Severity::Warning, "the earlier partial stimulus at line 3" } } },
        { "empty partial stimulus", Framed("p>> \nr>> a\n<<<\n"), { { 3, 1, Severity::Warning, "empty partial stimulus" } } },
        { "stimulus without separator", Framed("s>>hello\nr>> a\n<<<\n"),
          { { 3, 4, Severity::Warning, "\"h\" is taken as the separator" } } },
        { "stimulus marker ending its line", Framed("s>>\nhello\nr>> a\n<<<\n"),
          { { 3, 1, Severity::Warning, "the next line is read as its stimulus" } } },

        // Blocks cut short or running on.
        { "no response before the end marker", Framed("s>> a\n<<<\n"), { { 3, 1, Severity::Warning, "no response before" } } },
        { "missing end marker runs into the next block", Framed("s>> a\nr>> x\ns>> b\nr>> y\n<<<\n"),
          { { 3, 1, Severity::Warning, "also draws the responses after line 5" } } },
        { "missing end marker with no response of its own", Framed("s>> a\ns>> b\nr>> y\n<<<\n"),
          { { 3, 1, Severity::Warning, "takes the responses after line 4 as its own" } } },
        { "no end marker after the last head", "n>> A\nv>> 5\ne>>\nr>> a\n<<<\ne?>\nr>> b\n<<<\ns>> last\nr>> x\n",
          { { 9, 1, Severity::Warning, "no \"<<<\" after this head" } } },
        { "several responses on one line", Framed("s>> a\nr>> x r>> y\n<<<\n"),
          { { 4, 7, Severity::Warning, "several \"r>>\" on one line" } } },
        { "response marker ending its line", Framed("s>> a\nr>>\n<<<\n"),
          { { 4, 1, Severity::Warning, "the next line is read as this response" } } },

        // Directives.
        { "quit after the first word", Framed("s>> a\nr>> Well <q> bye\n<<<\n"),
          { { 4, 10, Severity::Warning, "\"<q>\" does nothing here" } } },
        { "box in a response with @@", Framed("p>> a\nr>> <b> @@1\n<<<\n"),
          { { 4, 5, Severity::Warning, "\"<b>\" does nothing in a response that holds \"@@\"" } } },
        { "system after the first word", Framed("s>> a\nr>> run <sys> ls\n<<<\n"),
          { { 4, 9, Severity::Warning, "\"<sys>\" does nothing here" } } },
        { "@@ without a digit", Framed("p>> a\nr>> Hi @@x\n<<<\n"), { { 4, 8, Severity::Warning, "no word number" } } },
        { "@@ with 0", Framed("p>> a\nr>> Hi @@0\n<<<\n"), { { 4, 8, Severity::Warning, "no word number" } } },
        { "@@ with punctuation and a second number", Framed("p>> a\nr>> @@1 and @@3!\n<<<\n"),
          { { 4, 13, Severity::Warning, "\"@@3\" gives word 1" }, { 4, 16, Severity::Warning, "\"!\", is dropped" } } },
        { "@@ inside a word", Framed("p>> a\nr>> x@@1\n<<<\n"), { { 4, 6, Severity::Warning, "inside a word is not replaced" } } },
        { "every working system directive is noted", Framed("s>> a\nr>> <sys>  date \n<<<\n"),
          { { 4, 5, Severity::Note, "shell command \"date\"" } } },

        // Trimming and the text's end.
        { "accents and other scripts at the ends are kept whole",
          Framed("s>> caf\xc3\xa9\nr>> \xc3\x89t\xc3\xa9 fine\nr>> こんにちは\n<<<\np>> привет\nr>> γεια\n<<<\n"), {} },
        { "no-break spaces around a stimulus are trimmed", Framed("s>> \xc2\xa0" "caf\xc3\xa9\xc2\xa0\nr>> a\n<<<\ns>> caf\xc3\xa9\nr>> b\n<<<\n"),
          { { 6, 1, Severity::Warning, "the same as the one at line 3" } } },
        { "Latin-1 byte ending a stimulus", Framed("s>> caf\xe9\nr>> a\n<<<\n"),
          { { 3, 8, Severity::Warning, "the stimulus ends in byte 0xe9, which is not UTF-8" } } },
        { "Latin-1 byte starting a response", Framed("s>> a\nr>> \xe9t\xe9 fine\n<<<\n"),
          { { 4, 5, Severity::Warning, "the response starts with byte 0xe9, which is not UTF-8" } } },
        { "Latin-1 byte inside a response only", Framed("s>> a\nr>> caf\xe9 au lait\n<<<\n"), {} },
        { "character cut short by the line's end", Framed("s>> a\nr>> Continuez\xe2\x80\n<<<\n"),
          { { 4, 15, Severity::Warning, "ends in byte 0x80" } } },
        { "lone continuation byte ending a stimulus", Framed("s>> x\xa9 \nr>> a\n<<<\n"),
          { { 3, 6, Severity::Warning, "ends in byte 0xa9" } } },
        { "overlong form ending a response", Framed("s>> a\nr>> x\xc0\xa0\n<<<\n"),
          { { 4, 7, Severity::Warning, "ends in byte 0xa0" } } },
        { "no blank between a marker and an accent", Framed("s>>\xc3\xa9t\xc3\xa9\nr>> a\n<<<\n"),
          { { 3, 4, Severity::Warning, "byte 0xc3, the first of the character after it, is taken as the separator" } } },
        { "UTF-8 byte order mark", "\xef\xbb\xbfn>> A\nv>> 5\ne>>\nr>> a\n<<<\ne?>\nr>> b\n<<<\n",
          { { 1, 1, Severity::Note, "UTF-8 with a byte order mark" } } },
        { "UTF-16 with a byte order mark", Utf16(Framed("s>> hi\nr>> Hello.\n<<<\n"), false, true),
          { { 1, 1, Severity::Error, "the file is UTF-16 (little-endian, with a byte order mark), which Vurl does not read" },
              { 1, 1, Severity::Error, "no \"n>>\"" }, { 1, 1, Severity::Error, "no \"v>>\"" },
              { 1, 1, Severity::Error, "no \"e>>\"" }, { 1, 1, Severity::Error, "no \"e?>\"" } } },
        { "UTF-16 without a byte order mark", Utf16(Framed(""), true, false),
          { { 1, 1, Severity::Error, "iconv -f UTF-16BE -t UTF-8" }, { 1, 1, Severity::Error, "empty" },
              { 1, 1, Severity::Error, "no \"n>>\"" }, { 1, 1, Severity::Error, "no \"v>>\"" } } },
        { "second version line", Framed("v>> 5\n"), { { 3, 1, Severity::Warning, "a second \"v>>\" is ignored" } } },
        { "NUL byte", std::string("n>> A\nv>> 5\ne>>\nr>> a\n<<<\ne?>\nr>> b\n<<<\n\0s>> lost\n", 47),
          { { 9, 1, Severity::Warning, "NUL byte" } } },

        // The original format's limits.
        { "long stimulus", Framed("s>> " + longText + "\nr>> a\n<<<\n"), { { 3, 1, Severity::Note, "300 characters" } } },
        { "long response", Framed("s>> a\nr>> " + longText + longText + "\n<<<\n"), { { 4, 1, Severity::Note, "600 characters" } } },
        { "many responses", Framed("s>> a\n" + manyResponses + "<<<\n"), { { 3, 1, Severity::Note, "33 responses" } } },
    };
    for (const Row& row : rows) {
        // Adds the row's name to every failure below, as the checks themselves do not say which
        // brain they ran on.
        SCOPED_TRACE(row.name);
        BrainAnalysis analysis(row.brain);
        const std::vector<BrainAnalysis::Diagnostic>& got = analysis.Diagnostics();
        // Comparing the sizes first keeps the loop from reading past the end of the expected list:
        // with different sizes it does not run at all.
        bool same = got.size() == row.expected.size();
        for (std::size_t k = 0; same && k < got.size(); ++k) {
            const Expected& want = row.expected[k];
            // Line, column and severity must be equal, but the text only has to contain the
            // fragment. The first mismatch ends the loop through its condition.
            same = got[k].line == want.line && got[k].column == want.column && got[k].severity == want.severity
                && got[k].text.find(want.fragment) != std::string::npos;
        }
        // The dots around each fragment show that it is only part of the text the analysis gives.
        std::string wanted;
        for (const Expected& want : row.expected)
            wanted += "\n  " + std::to_string(want.line) + ":" + std::to_string(want.column) + ": "
                + SeverityName(want.severity) + ": ..." + want.fragment + "...";
        // One check for the whole row, so a failure prints both lists together. Being an EXPECT,
        // it lets the remaining rows run.
        EXPECT_TRUE(same) << "expected:" << wanted << "\ngot:" << Describe(got);
        // Runs even when the row has failed. Each diagnostic that turns up must carry a name
        // listed by Names, so a new kind of diagnostic has to be added to that list as well.
        for (const BrainAnalysis::Diagnostic& d : got) {
            const std::vector<std::string_view>& names = BrainAnalysis::Names();
            EXPECT_NE(std::find(names.begin(), names.end(), d.name), names.end()) << "unnamed or unlisted: " << d.text;
        }
    }
}

// Checks that a large brain gets exactly one note, and that the note points at the line where the
// old size is exceeded and not at the start or end of the file.
TEST(BrainAnalysisCheck, BrainOverTheOldSizeIsNotedWhereTheOldReadersStop)
{
    std::string body;
    // The remark is 73 bytes with its newline, so 233 copies are added and the body ends at 17009
    // bytes. Its text must hold no marker, as that would bring diagnostics of its own.
    while (body.size() < 17000)
        body += "A remark line that the interpreter never reads, to make the brain large.\n";
    BrainAnalysis analysis(Framed(body));
    // An ASSERT, since the first diagnostic is read next. On failure it lists everything the
    // analysis gave.
    ASSERT_EQ(analysis.Diagnostics().size(), 1u) << Describe(analysis.Diagnostics());
    const BrainAnalysis::Diagnostic& note = analysis.Diagnostics()[0];
    EXPECT_EQ(note.severity, Severity::Note);
    // Byte 16382 (from 0) is where the old buffer ends.
    const std::string text = Framed(body);
    int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + 16382, '\n'));
    EXPECT_EQ(note.line, line);
}

// Allows notes, because a sample may rightly hold something worth noting, such as a shell command.
// An error or a warning in any sample fails the test.
TEST(BrainAnalysisCheck, SampleBrainsAreClean)
{
    const std::string folder = std::string(VURL_SOURCE_DIR) + "/brains";
    DIR* dir = opendir(folder.c_str());
    // Must stop the test here, because readdir may not be given a null pointer.
    ASSERT_NE(dir, nullptr);
    int brains = 0;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        // The length is tested first because size() - 4 wraps round for shorter names such as "."
        // and "..", and compare throws when its start lies past the end.
        if (name.size() < 4 || name.compare(name.size() - 4, 4, ".brn") != 0)
            continue;
        SCOPED_TRACE(name);
        ++brains;
        // Binary mode lets the analysis see the line endings as they are stored, so a sample saved
        // with CRLF would not slip through.
        std::ifstream file(folder + "/" + name, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        BrainAnalysis analysis(text.str());
        // An EXPECT for each diagnostic, so one run shows all that is wrong in all samples, with
        // the position and text of each.
        for (const BrainAnalysis::Diagnostic& d : analysis.Diagnostics())
            EXPECT_EQ(d.severity, Severity::Note) << d.line << ":" << d.column << ": " << d.text;
    }
    closedir(dir);
    // Guards against passing on a folder that holds no brains, where the loop would have checked
    // nothing.
    EXPECT_GE(brains, 2);
}

} // namespace
