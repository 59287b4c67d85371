// Checks how the terminal display measures, cuts, wraps and edits text, on arbitrary bytes
// under a UTF-8 and a plain locale: what is cut to fit takes exactly the cells asked for,
// never cuts a cluster and holds nothing a terminal would take as a control, what is wrapped
// keeps every byte but the spaces and line feeds it breaks at, within the width, and the
// line editor's edits keep the bytes typed and take whole clusters.

#include "fuzz/FuzzCheck.h"
#include "kit/terminal/CellText.h"
#include "kit/terminal/LineEditor.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <clocale>
#include <locale.h>
#include <string>
#include <vector>

namespace {

locale_t utf8Locale = nullptr;
locale_t plainLocale = nullptr;

// The byte offset of every cluster's start, then text.size(), as ClusterAt walks them.
std::vector<std::size_t> Boundaries(const std::string& text)
{
    std::vector<std::size_t> boundaries;
    for (std::size_t offset = 0; offset < text.size();) {
        boundaries.push_back(offset);
        const kit::TextCluster cluster = kit::ClusterAt(text, offset);
        Expect(cluster.bytes >= 1 && offset + cluster.bytes <= text.size(), "ClusterAt length", text);
        Expect(cluster.cells >= 0 && cluster.cells <= 2 && cluster.widest >= cluster.cells, "ClusterAt cells", text);
        offset += cluster.bytes;
    }
    boundaries.push_back(text.size());
    return boundaries;
}

// Nothing in `shown` is a control character, and under UTF-8 it is well-formed; under a
// plain locale it is printable ASCII only.
void CheckShowable(const std::string& shown, bool utf8)
{
    for (std::size_t offset = 0; offset < shown.size();) {
        const kit::Utf8Character character = kit::DecodeAt(shown, offset);
        const unsigned char byte = static_cast<unsigned char>(shown[offset]);
        Expect(byte >= 0x20 && byte != 0x7F, "FitCells control byte", shown);
        if (utf8) {
            const char32_t code = character.code;
            Expect(!(code == 0xFFFD && character.bytes == 1), "FitCells malformed", shown);
            Expect(!(code >= 0x80 && code < 0xA0), "FitCells C1 control", shown);
        } else {
            Expect(byte < 0x80, "FitCells non-ASCII under a plain locale", shown);
        }
        offset += utf8 ? character.bytes : 1;
    }
}

void CheckMeasures(const std::string& text, int skip, int cells, bool utf8)
{
    const std::vector<std::size_t> boundaries = Boundaries(text);
    const std::size_t clusters = boundaries.size() - 1;
    int total = 0;
    for (std::size_t i = 0; i < clusters; ++i)
        total += kit::ClusterAt(text, boundaries[i]).cells;
    Expect(kit::ClusterCount(text) == clusters, "ClusterCount", text);
    Expect(kit::OffsetOfCluster(text, clusters) == text.size(), "OffsetOfCluster at the end", text);
    Expect(kit::CellsOf(text) == total, "CellsOf", text);
    // Under a plain locale, a cluster is one character: printable ASCII stands alone.
    if (!utf8)
        for (std::size_t i = 0; i < clusters; ++i)
            Expect(boundaries[i + 1] - boundaries[i] == 1, "a plain locale joined bytes", text);

    const std::string shown = kit::FitCells(text, skip, cells);
    const int expected = cells <= 0 ? 0 : std::min(cells, std::max(0, total - std::max(skip, 0)));
    Expect(kit::CellsOf(shown) == expected, "FitCells width", text + " skip " + std::to_string(skip));
    CheckShowable(shown, utf8);

    const std::size_t within = kit::BytesWithin(text, cells);
    Expect(within <= text.size(), "BytesWithin past the end", text);
    Expect(kit::CellsOf(text.substr(0, within)) <= std::max(cells, 0), "BytesWithin width", text);
    Expect(std::binary_search(boundaries.begin(), boundaries.end(), within), "BytesWithin cut a cluster", text);
}

// Everything but spaces and line feeds, the bytes a wrap may break at.
std::string Unbroken(const std::string& text)
{
    std::string kept;
    for (const char byte : text)
        if (byte != ' ' && byte != '\n')
            kept += byte;
    return kept;
}

void CheckWrap(const std::string& text, int width)
{
    const std::vector<std::string> lines = kit::Wrap(text, width);
    Expect(!lines.empty(), "Wrap gave no line", text);
    std::string joined;
    for (const std::string& line : lines) {
        Expect(line.find('\n') == std::string::npos, "Wrap left a line feed in a line", text);
        // Only a cluster wider than the box may stand past it, alone.
        Expect(kit::CellsOf(line) <= std::max(width, 1) || kit::ClusterCount(line) == 1,
            "Wrap line wider than the width", text + " width " + std::to_string(width));
        joined += line;
    }
    Expect(Unbroken(joined) == Unbroken(text), "Wrap lost or added text", text);
}

void CheckEditor(FuzzedDataProvider& data)
{
    kit::LineEditor editor;
    editor.SetText(data.ConsumeRandomLengthString(256));
    while (data.remaining_bytes() > 0) {
        const std::string before = editor.Text();
        const std::vector<std::size_t> boundaries = Boundaries(before);
        const std::size_t cursor = editor.Cursor();
        const std::size_t at = boundaries[cursor];
        switch (data.ConsumeIntegralInRange(0, 10)) {
        case 0: {
            // What is typed reaches the text byte for byte, where the cursor was.
            const std::string typed = data.ConsumeRandomLengthString(16);
            editor.Insert(typed);
            Expect(editor.Text() == before.substr(0, at) + typed + before.substr(at), "Insert", before);
            const std::vector<std::size_t> after = Boundaries(editor.Text());
            Expect(after[editor.Cursor()] >= at + typed.size(), "Insert cursor before the inserted end", before);
            break;
        }
        case 1:
        case 2: {
            const bool backspace = data.ConsumeBool();
            const bool removed = backspace ? editor.Backspace() : editor.Delete();
            const std::string& after = editor.Text();
            Expect(removed == (after.size() < before.size()), "Backspace/Delete result", before);
            if (removed) {
                // One whole cluster went: the one before the cursor, or the one under it.
                const std::size_t index = backspace ? cursor - 1 : cursor;
                Expect((backspace ? cursor > 0 : cursor < boundaries.size() - 1), "removed at an end", before);
                const std::size_t from = boundaries[index];
                const std::size_t gone = boundaries[index + 1] - from;
                Expect(after == before.substr(0, from) + before.substr(from + gone),
                    "Backspace/Delete removed other than one cluster", before);
            } else {
                Expect(backspace ? cursor == 0 : cursor == boundaries.size() - 1, "nothing removed mid-text", before);
            }
            break;
        }
        case 3:
            editor.Left();
            Expect(editor.Cursor() == (cursor > 0 ? cursor - 1 : 0), "Left", before);
            break;
        case 4:
            editor.Right();
            Expect(editor.Cursor() == std::min(cursor + 1, boundaries.size() - 1), "Right", before);
            break;
        case 5:
            editor.Home();
            break;
        case 9:
            editor.Remember();
            break;
        case 10: {
            // A recalled line comes with the cursor at its end; stepping back and forth is always
            // possible once a line was recalled.
            if (editor.Earlier()) {
                Expect(editor.Cursor() == editor.ClusterCount(), "Earlier leaves the cursor before the end", before);
                Expect(editor.Later(), "Later after Earlier did nothing", before);
                Expect(editor.Cursor() == editor.ClusterCount(), "Later leaves the cursor before the end", before);
            }
            break;
        }
        case 6:
            editor.End();
            break;
        default: {
            const int width = data.ConsumeIntegralInRange(-2, 90);
            const kit::LineEditor::Visible shown = editor.Show(width);
            if (width <= 0) {
                Expect(shown.text.empty() && shown.cursorCell == 0, "Show with no width", before);
            } else {
                Expect(kit::CellsOf(shown.text) <= width, "Show wider than the field", before);
                Expect(shown.cursorCell >= 0 && shown.cursorCell < width, "Show cursor outside", before);
            }
            break;
        }
        }
        Expect(editor.Cursor() <= editor.ClusterCount(), "cursor past the end", editor.Text());
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    utf8Locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    plainLocale = newlocale(LC_CTYPE_MASK, "C", nullptr);
    if (utf8Locale == nullptr || plainLocale == nullptr) {
        std::fprintf(stderr, "cell_fuzzer: needs the C.UTF-8 locale\n");
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    FuzzedDataProvider data(bytes, size);
    const bool utf8 = data.ConsumeBool();
    uselocale(utf8 ? utf8Locale : plainLocale);
    if (data.ConsumeBool()) {
        CheckEditor(data);
    } else {
        const int skip = data.ConsumeIntegralInRange(-3, 200);
        const int cells = data.ConsumeIntegralInRange(-3, 200);
        const std::string text = data.ConsumeRemainingBytesAsString();
        CheckMeasures(text, skip, cells, utf8);
        CheckWrap(text, cells);
    }
    uselocale(LC_GLOBAL_LOCALE);
    return 0;
}
