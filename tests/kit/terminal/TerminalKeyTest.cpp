/*
 * Checks the two steps that turn keyboard input into keys: DecodeLocale takes one character off
 * the front of a byte string according to the current locale, and KeyOfCharacter classifies a code
 * point as text, a named key, a control letter or nothing. Both are tested by tables. The decoding
 * test switches the process-wide locale row by row and restores it at the end; the classification
 * tests set no locale.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "kit/terminal/TerminalKey.h"

namespace {

using kit::KeyOfCharacter;
using kit::TerminalKey;
using Kind = TerminalKey::Kind;

struct CharacterRow {
    const char* name;
    char32_t code;
    Kind kind;
    // UTF-8 of the typed character for Text, the lower-case letter for Control, and empty for the
    // other kinds.
    std::string text;
};

TEST(TerminalKeyTest, WhatATypedCharacterMeans)
{
    // Control codes map to letters by adding 0x60, so 0x11 gives 0x71, "q". Codes with a key of
    // their own, such as 0x08, 0x09 and 0x0D, must be recognised before that rule applies.
    const std::vector<CharacterRow> rows = {
        { "a letter types itself", U'a', Kind::Text, "a" },
        { "space types itself", U' ', Kind::Text, " " },
        { "a two-byte letter", U'\u00e9', Kind::Text, "\xc3\xa9" },
        { "a wide character", U'\u65e5', Kind::Text, "\xe6\x97\xa5" },
        { "outside the basic plane", U'\U0001F600', Kind::Text, "\xf0\x9f\x98\x80" },
        // U+0157 shares its number with curses's KEY_ENTER: as a character it only types.
        { "r with cedilla is not Enter", U'\u0157', Kind::Text, "\xc5\x97" },
        { "return is Enter", U'\r', Kind::Enter, "" },
        { "line feed (Ctrl+J) is Enter", U'\n', Kind::Enter, "" },
        { "tab", U'\t', Kind::Tab, "" },
        { "DEL is Backspace", 0x7F, Kind::Backspace, "" },
        { "Ctrl+H is Backspace", 0x08, Kind::Backspace, "" },
        { "escape", 0x1B, Kind::Escape, "" },
        { "Ctrl+C interrupts", 0x03, Kind::Interrupt, "" },
        { "Ctrl+Z suspends", 0x1A, Kind::Suspend, "" },
        { "Ctrl+A", 0x01, Kind::Control, "a" },
        { "Ctrl+Q", 0x11, Kind::Control, "q" },
        { "Ctrl+Y", 0x19, Kind::Control, "y" },
        { "Ctrl+Space does nothing", 0x00, Kind::None, "" },
        { "Ctrl+Backslash does nothing", 0x1C, Kind::None, "" },
        { "a C1 control does nothing", 0x9B, Kind::None, "" },
        { "a surrogate types the replacement", 0xD800, Kind::Text, "\xef\xbf\xbd" },
    };
    for (const CharacterRow& row : rows) {
        SCOPED_TRACE(row.name);
        const TerminalKey key = KeyOfCharacter(row.code);
        EXPECT_EQ(key.kind, row.kind);
        EXPECT_EQ(key.text, row.text);
    }
}

TEST(TerminalKeyTest, SpaceAndControlLettersAreToldApart)
{
    EXPECT_TRUE(KeyOfCharacter(U' ').IsSpace());
    EXPECT_FALSE(KeyOfCharacter(U'x').IsSpace());
    // 0x05 is Ctrl+E. IsControl has to compare the letter as well as the kind, and the plain
    // letter "e" below must fail on its kind.
    EXPECT_TRUE(KeyOfCharacter(0x05).IsControl('e'));
    EXPECT_FALSE(KeyOfCharacter(0x05).IsControl('a'));
    EXPECT_FALSE(KeyOfCharacter(U'e').IsControl('e'));
}

struct LocaleRow {
    const char* name;
    const char* locale;
    // A std::string, not a C string, so that the row with a NUL byte keeps its length of one.
    std::string bytes;
    char32_t code;
    // Bytes used up by the first character only: "ab" gives 1, and the "b" is left for the next
    // call.
    std::size_t taken;
    bool incomplete;
};

// What a keyboard's bytes decode to: each row names its locale, as keys are decoded by it.
TEST(TerminalKeyTest, BytesDecodeByTheLocale)
{
    // The literal in the row with a lead byte before a letter is split because "a" is a hex digit
    // and would otherwise be read as part of the escape.
    const std::vector<LocaleRow> rows = {
        { "ASCII in UTF-8", "C.UTF-8", "ab", U'a', 1, false },
        { "a two-byte letter", "C.UTF-8", "\xc3\xa9x", U'\u00e9', 2, false },
        { "a four-byte character", "C.UTF-8", "\xf0\x9f\x98\x80", U'\U0001F600', 4, false },
        { "a lead byte waits for the rest", "C.UTF-8", "\xe6\x97", 0, 0, true },
        // The byte is one replacement and takes only itself: the letter after it is read afresh.
        { "a lead byte before a letter", "C.UTF-8",
            "\xe9"
            "a",
            0xFFFD, 1, false },
        { "a stray continuation byte", "C.UTF-8", "\x97", 0xFFFD, 1, false },
        { "a byte UTF-8 never uses", "C.UTF-8", "\xff", 0xFFFD, 1, false },
        { "an overlong slash", "C.UTF-8", "\xc0\xaf", 0xFFFD, 1, false },
        { "a byte above 127 under C", "C", "\xe9", 0xFFFD, 1, false },
        { "UTF-8 under C is a replacement per byte", "C", "\xc3\xa9", 0xFFFD, 1, false },
        { "ASCII under C", "C", "z", U'z', 1, false },
        { "a NUL byte is one byte", "C", std::string(1, '\0'), 0, 1, false },
    };
    // Copied, since the setlocale calls in the loop may overwrite the string that the library
    // returned.
    const std::string saved = std::setlocale(LC_CTYPE, nullptr);
    for (const LocaleRow& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(std::setlocale(LC_CTYPE, row.locale), nullptr);
        const kit::LocaleCharacter character = kit::DecodeLocale(row.bytes);
        EXPECT_EQ(character.incomplete, row.incomplete);
        // While a sequence is incomplete there is no character yet, so the code and byte count of
        // such a row are placeholders and are not compared.
        if (!row.incomplete) {
            EXPECT_EQ(character.code, row.code);
            EXPECT_EQ(character.bytes, row.taken);
        }
    }
    std::setlocale(LC_CTYPE, saved.c_str());
}

} // namespace
