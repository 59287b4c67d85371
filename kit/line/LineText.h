#pragma once
// Text on its way out of the line mode, made safe for where it goes: a terminal obeys the
// control bytes in a brain's text (clearing the screen, retitling the window, setting the
// clipboard), a script reading a pipe wants the bytes as they are.

#include <string>
#include <string_view>

namespace kit {

struct TextSink {
    bool terminal = false; // control bytes would act rather than show
    bool utf8 = true; // the locale's character set is UTF-8
};

// What the stream on `descriptor` is, with the locale taken from the environment.
TextSink SinkFor(int descriptor);

// `text` as it may be written into `sink`. On a terminal every control character (bytes
// 0x00-0x1F but tab, 0x7F, and U+0080-U+009F) and every malformed UTF-8 sequence shows as
// one U+FFFD, or as one "?" under a locale that is not UTF-8, which also shows each
// character beyond ASCII as "?". Elsewhere the bytes stay, but for `oneLine` text (a title,
// a file name in a one-line report) whose line feeds and carriage returns show as that same
// replacement wherever it goes, so no text can start a line of its own.
std::string SafeText(std::string_view text, const TextSink& sink, bool oneLine);

} // namespace kit
