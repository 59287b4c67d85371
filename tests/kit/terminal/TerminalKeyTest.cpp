#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TerminalKey.h"

namespace {

using kit::KeyOfCharacter;
using kit::TerminalKey;
using Kind = TerminalKey::Kind;

struct CharacterRow {
    const char* name;
    char32_t code;
    Kind kind;
    std::string text;
};

TEST(TerminalKeyTest, WhatATypedCharacterMeans)
{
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
    EXPECT_TRUE(KeyOfCharacter(0x05).IsControl('e'));
    EXPECT_FALSE(KeyOfCharacter(0x05).IsControl('a'));
    EXPECT_FALSE(KeyOfCharacter(U'e').IsControl('e'));
}

} // namespace
