/*
 * Reads and analyses the brains one after another and writes what is found as text, JSON or SARIF.
 * The options first drop a diagnostic, keep it or raise a warning to an error, and the exit status
 * follows that result, not the severity the analysis gave. Text goes out as each diagnostic is
 * met, with its source line when carets are on; JSON and SARIF are gathered over all the files and
 * printed as one document at the end.
 */
#include "analysis/BrainAnalysis.h"
#include "tools/BrainTool.h"
#include "tools/ToolJson.h"

#include <string>
#include <unistd.h>

namespace {

// SARIF output uses these words as its levels, so rewording them for the text output would break
// that format.
const char* SeverityName(BrainAnalysis::Severity severity)
{
    switch (severity) {
    case BrainAnalysis::Severity::Error:
        return "error";
    case BrainAnalysis::Severity::Warning:
        return "warning";
    case BrainAnalysis::Severity::Note:
        break;
    }
    return "note";
}

// One diagnostic as the options make it: dropped (-Wno-NAME), or with its severity and the
// switch that names it, GCC's way ("[-Wshadowed]", "[-Werror=shadowed]").
struct Shown {
    bool dropped = false;
    BrainAnalysis::Severity severity = BrainAnalysis::Severity::Note;
    std::string flag;
};

Shown Apply(const BrainAnalysis::Diagnostic& d, const CheckOptions& options)
{
    Shown shown;
    shown.severity = d.severity;
    // An error is what Vurl itself reports or cannot answer: no switch turns it off.
    if (d.severity == BrainAnalysis::Severity::Error || d.name.empty())
        return shown;
    // Tested before the failing kinds, so a kind in both sets is dropped: with shadowed both
    // disabled and failing, a shadowed warning is not shown and does not fail the check.
    if (options.disabled.count(d.name)) {
        shown.dropped = true;
        return shown;
    }
    shown.flag = "[-W" + d.name + "]";
    // Only a warning is raised; a note whose kind is in failing stays a note and keeps its -W
    // flag.
    if (d.severity == BrainAnalysis::Severity::Warning
        && (options.warningsFail == WarningsFail::Yes || options.failing.count(d.name))) {
        shown.severity = BrainAnalysis::Severity::Error;
        shown.flag = "[-Werror=" + d.name + "]";
    }
    return shown;
}

// The source line under a diagnostic and a caret under its column, as GCC lays them out.
class CaretPrinter {
public:
    explicit CaretPrinter(const std::string& text)
        : text(text)
    {
        // Line n begins at starts[n - 1]: "ab\ncd" gives 0 and 3. A text that ends in a line feed
        // gets one more start, equal to its size, for the empty line after it.
        starts.push_back(0);
        for (std::size_t k = 0; k < text.size(); ++k)
            if (text[k] == '\n')
                starts.push_back(k + 1);
    }

    void Print(int line, int column, int endColumn) const
    {
        if (line < 1 || static_cast<std::size_t>(line) > starts.size())
            return;
        const std::size_t start = starts[static_cast<std::size_t>(line - 1)];
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        // Without this, a source line from a file with CRLF endings would carry its carriage
        // return into the output.
        if (end > start && text[end - 1] == '\r')
            --end;
        const std::string source = text.substr(start, end - start);
        const std::string number = std::to_string(line);
        // Line numbers right-aligned in at least this many columns, as GCC aligns them.
        constexpr std::size_t kNumberWidth = 4;
        const std::string gutter(number.size() < kNumberWidth ? kNumberWidth - number.size() : 0, ' ');
        PrintLine(" " + gutter + number + " | " + source);
        // Tabs are copied so the caret lines up however the terminal sets them; each
        // character, not each byte, takes one column.
        std::string marks;
        const std::size_t caretAt = std::min(static_cast<std::size_t>(column - 1), source.size());
        // endColumn is exclusive, and both offsets stop at the line's end. Column 3 with endColumn
        // 6 gives offsets 2 and 5, so the marks are two blanks and then ^~~. An endColumn below
        // column counts as column, which leaves an empty range.
        const std::size_t caretEnd
            = std::min(static_cast<std::size_t>(std::max(endColumn, column) - 1), source.size());
        for (std::size_t k = 0; k < caretEnd; ++k) {
            if ((static_cast<unsigned char>(source[k]) & 0xC0) == 0x80)
                continue;
            marks += k < caretAt ? (source[k] == '\t' ? '\t' : ' ') : (k == caretAt ? '^' : '~');
        }
        // With an empty range, or a column past the line's end, the loop writes only padding, so
        // the caret is added here.
        if (caretAt >= caretEnd)
            marks += '^';
        PrintLine(" " + std::string(gutter.size() + number.size(), ' ') + " | " + marks);
    }

private:
    // A reference, so the text must outlive the printer and stay unchanged, or starts no longer
    // fits it.
    const std::string& text;
    std::vector<std::size_t> starts;
};

// A byte column to a column of Unicode code points, as SARIF counts them.
int CodePointColumn(const std::string& text, int line, int column)
{
    std::size_t start = 0;
    for (int l = 1; l < line && start < text.size(); ++l) {
        const std::size_t next = text.find('\n', start);
        if (next == std::string::npos)
            break;
        start = next + 1;
    }
    int points = 1;
    // Counts the bytes before column that begin a character, passing over UTF-8 continuation
    // bytes. On a line that opens with a two-byte letter, byte column 3 gives 2. The size test
    // stops a column beyond the text from reading past its end.
    for (std::size_t k = start; k < start + static_cast<std::size_t>(column - 1) && k < text.size(); ++k)
        if ((static_cast<unsigned char>(text[k]) & 0xC0) != 0x80)
            ++points;
    return points;
}

// The end is taken at least one byte past column, so a diagnostic without width, say 5 to 5,
// becomes 5 to 6 before the conversion.
nlohmann::ordered_json SarifRegion(const std::string& text, int line, int column, int endColumn)
{
    return { { "startLine", line }, { "startColumn", CodePointColumn(text, line, column) },
        { "endColumn", CodePointColumn(text, line, std::max(endColumn, column + 1)) } };
}

} // namespace

int CheckCommand(const std::vector<std::string>& brains, const CheckOptions& options)
{
    bool unreadable = false;
    bool failed = false;
    const bool carets = options.caret == CheckOptions::Caret::Yes
        || (options.caret == CheckOptions::Caret::Auto && options.format == OutputFormat::Text
            && isatty(STDOUT_FILENO));
    nlohmann::ordered_json json = nlohmann::ordered_json::array();
    nlohmann::ordered_json sarifResults = nlohmann::ordered_json::array();
    for (const std::string& path : brains) {
        std::string text;
        if (!ReadBrainToolFile(path, text)) {
            unreadable = true;
            continue;
        }
        BrainAnalysis analysis(text);
        CaretPrinter caret(text);
        for (const BrainAnalysis::Diagnostic& d : analysis.Diagnostics()) {
            const Shown shown = Apply(d, options);
            if (shown.dropped)
                continue;
            if (shown.severity == BrainAnalysis::Severity::Error)
                failed = true;
            const std::string severity = SeverityName(shown.severity);
            if (options.format == OutputFormat::Json) {
                nlohmann::ordered_json value = { { "file", path }, { "line", d.line }, { "column", d.column },
                    { "endLine", d.line }, { "endColumn", d.endColumn }, { "severity", severity },
                    { "name", d.name }, { "message", d.text } };
                // Set even when there are no related places, so a reader of the JSON finds an
                // empty array and not a missing key.
                value["related"] = nlohmann::ordered_json::array();
                for (const BrainAnalysis::Place& place : d.related)
                    value["related"].push_back({ { "file", path }, { "line", place.line },
                        { "column", place.column }, { "message", place.text } });
                json.push_back(value);
            } else if (options.format == OutputFormat::Sarif) {
                nlohmann::ordered_json location = { { "physicalLocation",
                    { { "artifactLocation", { { "uri", path } } },
                        { "region", SarifRegion(text, d.line, d.column, d.endColumn) } } } };
                nlohmann::ordered_json result
                    = { { "ruleId", d.name.empty() ? std::string("vurl-brain") : d.name },
                          { "level", severity }, { "message", { { "text", d.text } } },
                          { "locations", { location } } };
                if (!d.related.empty()) {
                    result["relatedLocations"] = nlohmann::ordered_json::array();
                    int id = 0;
                    for (const BrainAnalysis::Place& place : d.related)
                        result["relatedLocations"].push_back({ { "id", id++ },
                            { "physicalLocation",
                                { { "artifactLocation", { { "uri", path } } },
                                    { "region",
                                        SarifRegion(text, place.line, place.column, place.column + 1) } } },
                            { "message", { { "text", place.text } } } });
                }
                sarifResults.push_back(result);
            } else {
                PrintLine(path + ":" + std::to_string(d.line) + ":" + std::to_string(d.column) + ": "
                    + severity + ": " + d.text + (shown.flag.empty() ? "" : " " + shown.flag));
                if (carets)
                    caret.Print(d.line, d.column, d.endColumn);
                for (const BrainAnalysis::Place& place : d.related) {
                    PrintLine(path + ":" + std::to_string(place.line) + ":" + std::to_string(place.column)
                        + ": note: " + place.text);
                    // A related place has no end column; passing its column twice gives a lone
                    // caret with no tail.
                    if (carets)
                        caret.Print(place.line, place.column, place.column);
                }
            }
        }
    }
    // Printed even when nothing was gathered, so the output is still a whole document, for JSON an
    // empty array.
    if (options.format == OutputFormat::Json) {
        PrintJson(json);
    } else if (options.format == OutputFormat::Sarif) {
        nlohmann::ordered_json rules = nlohmann::ordered_json::array();
        for (std::string_view name : BrainAnalysis::Names())
            rules.push_back({ { "id", std::string(name) } });
        nlohmann::ordered_json driver
            = { { "name", "vurl-brain" }, { "version", VURL_VERSION }, { "rules", rules } };
        PrintJson({ { "$schema", "https://json.schemastore.org/sarif-2.1.0.json" }, { "version", "2.1.0" },
            { "runs",
                { { { "tool", { { "driver", driver } } }, { "columnKind", "unicodeCodePoints" },
                    { "results", sarifResults } } } } });
    }
    // An unreadable file outranks a failed check, so one of each gives 2. This comes after the
    // last print, so that a failed write anywhere is counted.
    return FinishOutput(unreadable ? 2 : failed ? 1 : 0);
}
