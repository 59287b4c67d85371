#pragma once
// Text on its way out to a stream, made safe for where it goes: a terminal obeys the control
// bytes in the text it is given (clearing the screen, retitling the window, setting the
// clipboard), a script reading a pipe wants the bytes as they are. Needs nothing but the C++
// and C libraries, so a command-line tool can use it without any display.

#include <string>
#include <string_view>

namespace kit {

struct TextSink {
    bool terminal = false; // control bytes would act rather than show
    bool utf8 = true; // the locale's character set is UTF-8
};

// What the stream on `descriptor` is, with the locale taken from the environment.
TextSink SinkFor(int descriptor);

// What becomes of line feeds and carriage returns: kept (an answer on a pipe), or replaced
// wherever the text goes (a title, a file name in a one-line report), so no text can start a
// line of its own.
enum class LineBreaks { Keep, Replace };

// `text` as it may be written into `sink`. On a terminal every control character (bytes
// 0x00-0x1F but tab, 0x7F, and U+0080-U+009F) and every malformed UTF-8 sequence shows as
// one U+FFFD, or as one "?" under a locale that is not UTF-8, which also shows each
// character beyond ASCII as "?". Elsewhere the bytes stay, but for line breaks that `breaks`
// replaces, with that same replacement.
std::string SafeText(std::string_view text, const TextSink& sink, LineBreaks breaks);

} // namespace kit
