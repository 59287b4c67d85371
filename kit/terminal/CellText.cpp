#include "kit/terminal/CellText.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <langinfo.h>

#include <utf8proc.h>

namespace kit {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
const char* const kReplacementUtf8 = "\xEF\xBF\xBD";
constexpr char32_t kJoiner = 0x200D;

// One character of the locale's character set, or one byte it cannot decode (`valid` false).
struct Unit {
    char32_t code = 0;
    std::size_t bytes = 0;
    bool valid = false;
};

Unit UnitAt(const std::string& text, std::size_t offset, bool utf8)
{
    if (offset >= text.size())
        return {};
    if (utf8) {
        const Utf8Character character = DecodeAt(text, offset);
        // A real U+FFFD takes three bytes; a malformed byte decodes to it alone.
        return { character.code, character.bytes, !(character.code == kReplacement && character.bytes == 1) };
    }
    std::mbstate_t state {};
    wchar_t wide = 0;
    const std::size_t taken = std::mbrtowc(&wide, text.data() + offset, text.size() - offset, &state);
    if (taken == std::size_t(-1) || taken == std::size_t(-2))
        return { kReplacement, 1, false };
    // A NUL byte decodes as zero bytes taken; it is still one byte of text.
    return { char32_t(wide), taken == 0 ? 1 : taken, true };
}

bool IsControl(char32_t code)
{
    return code < 0x20 || (code >= 0x7F && code < 0xA0);
}

// The cells a character takes as curses writes it; -1 for one shown as a replacement.
int OwnCells(const Unit& unit)
{
    if (unit.code == '\t')
        return 1;
    if (!unit.valid || IsControl(unit.code))
        return -1;
    const int cells = wcwidth(wchar_t(unit.code));
    return cells < 0 ? -1 : std::min(cells, 2);
}

bool IsRegionalIndicator(char32_t code)
{
    return code >= 0x1F1E6 && code <= 0x1F1FF;
}

// What a terminal may draw another way: a joiner, a variation selector, a skin tone.
bool JoinsUncertainly(char32_t code)
{
    return code == kJoiner || code == 0xFE0E || code == 0xFE0F || (code >= 0x1F3FB && code <= 0x1F3FF);
}

// The bytes that show a one-character cluster on the terminal.
std::string Shown(const std::string& text, std::size_t offset, const Unit& unit, bool utf8)
{
    if (unit.code == '\t')
        return " ";
    if (OwnCells(unit) < 0)
        return utf8 ? kReplacementUtf8 : "?";
    return text.substr(offset, unit.bytes);
}

} // namespace

bool Utf8Locale()
{
    // nl_langinfo answers for the calling thread's locale (uselocale), as wcwidth does.
    return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

namespace {

TextCluster ClusterOf(const std::string& text, std::size_t offset, bool utf8)
{
    TextCluster cluster;
    const Unit first = UnitAt(text, offset, utf8);
    if (first.bytes == 0)
        return cluster;
    cluster.bytes = first.bytes;
    const int own = OwnCells(first);
    cluster.cells = own < 0 ? 1 : own;
    cluster.widest = cluster.cells;
    if (!utf8 || own < 0 || first.code == '\t') {
        if (!utf8 && own == 0) {
            // A combining mark sits on the character before it, as curses puts it there.
            cluster.cells = cluster.widest = 0;
        }
        return cluster;
    }
    const auto property = utf8proc_get_property(utf8proc_int32_t(first.code));
    // A character that sits on the one before it (an accent, a joiner) with nothing to sit
    // on takes no cell; what it and its like join to is dropped with it.
    if (!utf8proc_grapheme_break('a', utf8proc_int32_t(first.code)))
        cluster.cells = cluster.widest = 0;
    // A prepended mark stands alone: joined to what follows, a replacement or a tab's blank
    // shown there would join it differently again.
    if (property->boundclass == UTF8PROC_BOUNDCLASS_PREPEND)
        return cluster;
    utf8proc_int32_t state = 0;
    char32_t previous = first.code;
    int characters = 1;
    bool joined = false;
    for (;;) {
        const Unit next = UnitAt(text, offset + cluster.bytes, utf8);
        // A character shown as a replacement stands alone, so it is one cell wherever it is,
        // and so does U+FFFD itself, which stands for one.
        if (next.bytes == 0 || OwnCells(next) < 0 || next.code == '\t' || next.code == kReplacement
            || utf8proc_grapheme_break_stateful(utf8proc_int32_t(previous), utf8proc_int32_t(next.code), &state))
            break;
        const int cells = OwnCells(next);
        cluster.bytes += next.bytes;
        cluster.widest += cells;
        joined = joined || cells > 0 || JoinsUncertainly(next.code);
        previous = next.code;
        ++characters;
    }
    if (cluster.cells == 0)
        return { cluster.bytes, 0, 0, false };
    if (IsRegionalIndicator(first.code) && characters == 2)
        cluster.cells = 2; // a flag
    cluster.uncertain = joined;
    cluster.widest = std::max({ cluster.widest, cluster.cells, joined ? 2 : 0 });
    return cluster;
}

} // namespace

TextCluster ClusterAt(const std::string& text, std::size_t offset)
{
    return ClusterOf(text, offset, Utf8Locale());
}

std::size_t ClusterCount(const std::string& text)
{
    const bool utf8 = Utf8Locale();
    std::size_t count = 0;
    for (std::size_t offset = 0; offset < text.size(); offset += ClusterOf(text, offset, utf8).bytes)
        ++count;
    return count;
}

std::size_t OffsetOfCluster(const std::string& text, std::size_t cluster)
{
    const bool utf8 = Utf8Locale();
    std::size_t offset = 0;
    for (std::size_t seen = 0; offset < text.size() && seen < cluster; ++seen)
        offset += ClusterOf(text, offset, utf8).bytes;
    return offset;
}

bool PrintableAscii(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c <= '~'; });
}

int CellsOf(const std::string& text)
{
    if (PrintableAscii(text))
        return int(text.size());
    const bool utf8 = Utf8Locale();
    int cells = 0;
    for (std::size_t offset = 0; offset < text.size();) {
        const TextCluster cluster = ClusterOf(text, offset, utf8);
        cells += cluster.cells;
        offset += cluster.bytes;
    }
    return cells;
}

std::string FitCells(const std::string& text, int skip, int cells)
{
    std::string shown;
    if (cells <= 0)
        return shown;
    const bool utf8 = Utf8Locale();
    skip = std::max(skip, 0);
    if (PrintableAscii(text))
        return std::size_t(skip) < text.size() ? text.substr(std::size_t(skip), std::size_t(cells)) : shown;
    const int end = skip + cells;
    int at = 0; // the cell the next cluster starts in
    for (std::size_t offset = 0; offset < text.size() && at < end;) {
        const TextCluster cluster = ClusterOf(text, offset, utf8);
        if (cluster.cells == 0) {
            // Nothing to sit on: a mark or a joiner alone.
        } else if (at >= skip && at + cluster.cells <= end) {
            const Unit first = UnitAt(text, offset, utf8);
            shown += first.bytes == cluster.bytes ? Shown(text, offset, first, utf8) : text.substr(offset, cluster.bytes);
        } else {
            // A wide cluster cut by an edge: its cells inside the field show blank.
            const int inside = std::min(at + cluster.cells, end) - std::max(at, skip);
            if (inside > 0)
                shown.append(std::size_t(inside), ' ');
        }
        at += cluster.cells;
        offset += cluster.bytes;
    }
    return shown;
}

std::string ShowableText(const std::string& text)
{
    return FitCells(text, 0, CellsOf(text));
}

std::size_t BytesWithin(const std::string& text, int cells)
{
    const bool utf8 = Utf8Locale();
    int at = 0;
    std::size_t offset = 0;
    while (offset < text.size()) {
        const TextCluster cluster = ClusterOf(text, offset, utf8);
        if (cluster.cells > 0 && at + cluster.cells > cells)
            break;
        at += cluster.cells;
        offset += cluster.bytes;
    }
    return offset;
}

std::vector<std::string> Wrap(const std::string& text, int width)
{
    std::vector<std::string> lines;
    const int cells = std::max(1, width);
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string paragraph = text.substr(start, end - start);
        std::size_t at = 0;
        do {
            // Only the start of the rest is measured, so a long text wraps in one pass: enough
            // bytes for one cell more than a line holds, ending between two characters.
            std::size_t take = 4 * std::size_t(cells + 2);
            std::string window;
            std::size_t within = 0;
            for (;;) {
                while (at + take < paragraph.size() && (static_cast<unsigned char>(paragraph[at + take]) & 0xC0) == 0x80)
                    ++take;
                window = paragraph.substr(at, take);
                within = BytesWithin(window, cells + 1);
                if (within < window.size() || at + window.size() >= paragraph.size())
                    break;
                take *= 2; // zero-width characters fill more bytes than their cells
            }
            if (at + window.size() >= paragraph.size() && BytesWithin(window, cells) == window.size()) {
                lines.push_back(window);
                break;
            }
            // A space just past the last cell still ends a line that fills it.
            std::size_t cut = window.substr(0, within).rfind(' ');
            std::size_t skip = 1;
            if (cut == std::string::npos || cut == 0) {
                cut = BytesWithin(window, cells);
                skip = 0;
                // A wide character in a one-cell box still moves on, shown cut.
                if (cut == 0)
                    cut = ClusterAt(window, 0).bytes;
            }
            lines.push_back(window.substr(0, cut));
            at += cut + skip;
        } while (at < paragraph.size());
        start = end + 1;
    }
    // A text ending in a line feed has no empty line to show after it.
    while (lines.size() > 1 && lines.back().empty())
        lines.pop_back();
    return lines;
}

} // namespace kit
