#include "LineText.h"

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

namespace kit {
namespace {

// The length of the well-formed UTF-8 sequence at the start of `text` and its code point,
// or 0 when the bytes there are not one (overlong forms, surrogates and values past
// U+10FFFF included).
size_t DecodeOne(std::string_view text, char32_t& point)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    size_t length;
    char32_t low; // the smallest code point that needs this many bytes
    if (lead < 0x80) {
        point = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, point = lead & 0x1F, low = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, point = lead & 0x0F, low = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, point = lead & 0x07, low = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length)
        return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        point = (point << 6) | (byte(i) & 0x3F);
    }
    if (point < low || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
        return 0;
    return length;
}

bool IsControl(char32_t point)
{
    return (point < 0x20 && point != '\t') || (point >= 0x7F && point <= 0x9F);
}

bool LocaleIsUtf8()
{
    // Asked of a locale object of our own: the program's global locale stays as it is.
    if (locale_t own = newlocale(LC_CTYPE_MASK, "", locale_t(0))) {
        const char* codeset = nl_langinfo_l(CODESET, own);
        const bool utf8 = codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
        freelocale(own);
        return utf8;
    }
    // A locale the system does not have: go by its name, as the terminal most likely does.
    for (const char* name : { "LC_ALL", "LC_CTYPE", "LANG" })
        if (const char* value = std::getenv(name); value && *value) {
            std::string lower(value);
            for (char& c : lower)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
        }
    return false;
}

} // namespace

TextSink SinkFor(int descriptor)
{
    TextSink sink;
    sink.terminal = isatty(descriptor) == 1;
    sink.utf8 = LocaleIsUtf8();
    return sink;
}

std::string SafeText(std::string_view text, const TextSink& sink, bool oneLine)
{
    const char* replacement = sink.utf8 ? "\xEF\xBF\xBD" : "?";
    std::string safe;
    safe.reserve(text.size());
    while (!text.empty()) {
        char32_t point = 0;
        size_t length = DecodeOne(text, point);
        const bool lineBreak = length == 1 && (point == '\n' || point == '\r');
        if (oneLine && lineBreak) {
            safe += replacement;
        } else if (!sink.terminal) {
            safe.append(text.data(), length ? length : 1);
        } else if (length == 0 || IsControl(point) || (!sink.utf8 && point >= 0x80)) {
            safe += replacement;
        } else {
            safe.append(text.data(), length);
        }
        // A malformed sequence is one byte shown as one replacement; decoding goes on after it.
        text.remove_prefix(length ? length : 1);
    }
    return safe;
}

} // namespace kit
