// Checks how the terminal display measures, cuts and edits text, on arbitrary bytes under a
// UTF-8 and a plain locale: what is cut to fit takes exactly the cells asked for and holds
// nothing a terminal would take as a control, and the line editor's edits do what they say.

#include "CellText.h"
#include "FuzzCheck.h"
#include "LineEditor.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <clocale>
#include <locale.h>
#include <string>

namespace {

locale_t utf8Locale = nullptr;
locale_t plainLocale = nullptr;

bool IsMarkAt(const std::string& text, std::size_t offset)
{
    return offset < text.size() && kit::CellsOfCode(kit::DecodeAt(text, offset).code) == 0;
}

bool WellFormed(const std::string& text)
{
    for (std::size_t offset = 0; offset < text.size();) {
        const kit::Utf8Character character = kit::DecodeAt(text, offset);
        if (character.code == 0xFFFD && character.bytes == 1)
            return false;
        offset += character.bytes;
    }
    return true;
}

// Nothing in `shown` is malformed or a control character; under a plain locale it is
// printable ASCII only.
void CheckShowable(const std::string& shown, bool utf8)
{
    for (std::size_t offset = 0; offset < shown.size();) {
        const kit::Utf8Character character = kit::DecodeAt(shown, offset);
        const char32_t code = character.code;
        Expect(code >= 0x20 && code != 0x7F && !(code >= 0x80 && code < 0xA0), "FitCells control", shown);
        Expect(utf8 || code < 0x80, "FitCells non-ASCII under a plain locale", shown);
        offset += character.bytes;
    }
    Expect(WellFormed(shown), "FitCells malformed", shown);
}

void CheckMeasures(const std::string& text, int skip, int cells, bool utf8)
{
    std::size_t characters = 0, offset = 0;
    int total = 0;
    while (offset < text.size()) {
        const kit::Utf8Character character = kit::DecodeAt(text, offset);
        Expect(character.bytes >= 1 && character.bytes <= 4 && offset + character.bytes <= text.size(),
            "DecodeAt length", text);
        total += kit::CellsOfCode(character.code);
        offset += character.bytes;
        ++characters;
    }
    Expect(kit::CharacterCount(text) == characters, "CharacterCount", text);
    Expect(kit::OffsetOfCharacter(text, characters) == text.size(), "OffsetOfCharacter at the end", text);
    Expect(kit::CellsOf(text) == total, "CellsOf", text);

    const std::string shown = kit::FitCells(text, skip, cells);
    const int expected = cells <= 0 ? 0 : std::min(cells, std::max(0, total - std::max(skip, 0)));
    Expect(kit::CellsOf(shown) == expected, "FitCells width", text + " skip " + std::to_string(skip));
    CheckShowable(shown, utf8);

    const std::size_t within = kit::BytesWithin(text, cells);
    Expect(within <= text.size(), "BytesWithin past the end", text);
    Expect(kit::CellsOf(text.substr(0, within)) <= std::max(cells, 0), "BytesWithin width", text);
    Expect(!IsMarkAt(text, within), "BytesWithin left a mark behind", text);
    std::size_t boundary = 0;
    while (boundary < within)
        boundary += kit::DecodeAt(text, boundary).bytes;
    Expect(boundary == within, "BytesWithin cut a character", text);
}

void CheckEditor(FuzzedDataProvider& data)
{
    kit::LineEditor editor;
    editor.SetText(data.ConsumeRandomLengthString(256));
    while (data.remaining_bytes() > 0) {
        const std::string before = editor.Text();
        const std::size_t cursor = editor.Cursor();
        const std::size_t at = kit::OffsetOfCharacter(before, cursor);
        switch (data.ConsumeIntegralInRange(0, 8)) {
        case 0: {
            const std::string typed = data.ConsumeRandomLengthString(16);
            editor.Insert(typed);
            kit::LineEditor alone;
            alone.SetText(typed);
            Expect(
                editor.Text() == before.substr(0, at) + alone.Text() + before.substr(at), "Insert", before);
            Expect(editor.Cursor() >= cursor + alone.CharacterCount(), "Insert cursor", before);
            break;
        }
        case 1:
        case 2: {
            const bool backspace = data.ConsumeBool();
            const bool removed = backspace ? editor.Backspace() : editor.Delete();
            const std::string& after = editor.Text();
            Expect(removed == (after.size() < before.size()), "Backspace/Delete result", before);
            if (removed) {
                // One character and the marks on it went, from where the cursor now is.
                const std::size_t from = kit::OffsetOfCharacter(after, editor.Cursor());
                const std::size_t gone = before.size() - after.size();
                Expect(before.substr(0, from) == after.substr(0, from)
                        && before.substr(from + gone) == after.substr(from),
                    "Backspace/Delete removed elsewhere", before);
                const std::string cluster = before.substr(from, gone);
                std::size_t offset = kit::DecodeAt(cluster, 0).bytes;
                while (offset < cluster.size() && IsMarkAt(cluster, offset))
                    offset += kit::DecodeAt(cluster, offset).bytes;
                Expect(offset == cluster.size() && !IsMarkAt(before, from + gone),
                    "Backspace/Delete removed more or less than a character", before);
            }
            break;
        }
        case 3:
            editor.Left();
            break;
        case 4:
            editor.Right();
            break;
        case 5:
            editor.Home();
            break;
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
        Expect(WellFormed(editor.Text()), "editor text malformed", editor.Text());
        Expect(editor.Cursor() <= editor.CharacterCount(), "cursor past the end", editor.Text());
        Expect(editor.Cursor() == 0 || editor.Cursor() == editor.CharacterCount()
                || !IsMarkAt(editor.Text(), kit::OffsetOfCharacter(editor.Text(), editor.Cursor())),
            "cursor on a mark", editor.Text());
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
        CheckMeasures(data.ConsumeRemainingBytesAsString(), skip, cells, utf8);
    }
    uselocale(LC_GLOBAL_LOCALE);
    return 0;
}
