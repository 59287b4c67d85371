#include "kit/support/SafeText.h"

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include "kit/support/Utf8.h"

namespace kit {
namespace {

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

std::string SafeText(std::string_view text, const TextSink& sink, LineBreaks breaks)
{
    const char* replacement = sink.utf8 ? "\xEF\xBF\xBD" : "?";
    std::string safe;
    safe.reserve(text.size());
    while (!text.empty()) {
        const Utf8Character character = DecodeAt(text, 0);
        const char32_t point = character.code;
        // A malformed byte decodes alone to U+FFFD; a real U+FFFD takes three bytes.
        const bool malformed = point == 0xFFFD && character.bytes == 1;
        const bool lineBreak = point == '\n' || point == '\r';
        if (breaks == LineBreaks::Replace && lineBreak) {
            safe += replacement;
        } else if (!sink.terminal) {
            safe.append(text.data(), character.bytes);
        } else if (malformed || IsControl(point) || (!sink.utf8 && point >= 0x80)) {
            safe += replacement;
        } else {
            safe.append(text.data(), character.bytes);
        }
        text.remove_prefix(character.bytes);
    }
    return safe;
}

} // namespace kit
