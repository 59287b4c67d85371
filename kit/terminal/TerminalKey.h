#pragma once
// A key as the full-screen display reads it: decoded once, where it is read, into what it
// means (Enter, Escape, the menu key, typed text...), so every part that takes keys (the
// window, its menu, an alert, the open panel) decides on meanings, never on terminal codes.
// This header does not include curses; TerminalScreen reads keys with it.

#include <cstddef>
#include <string>

namespace kit {

struct TerminalKey {
    enum class Kind {
        None, // a key nothing here takes (an unknown function key, Ctrl+Space)
        Text, // a printable character, or a run of them (a paste): `text`, as the bytes the
              // terminal sent (its encoding; a byte it cannot decode stays as it came)
        Enter, // Enter, Return, the keypad's Enter, Ctrl+J, Ctrl+M
        Escape, // Escape alone, not the start of Alt and a key
        Tab,
        BackTab, // Shift+Tab
        Up,
        Down,
        Left,
        Right,
        Home,
        End,
        PageUp,
        PageDown,
        Backspace, // Backspace, Ctrl+H
        Delete,
        Menu, // F10 and Alt+F: opens or closes the menu
        Control, // Ctrl and a letter: `text` holds the letter, "a" to "z"
        Interrupt, // Ctrl+C
        Suspend, // Ctrl+Z
        Resize, // curses has taken a new size of the terminal
    };

    Kind kind = Kind::None;
    std::string text;
    bool pasted = false; // part of a bracketed paste, not a key a person pressed

    bool IsSpace() const { return kind == Kind::Text && text == " "; }
    bool IsControl(char letter) const
    {
        return kind == Kind::Control && text.size() == 1 && text[0] == letter;
    }
};

// The key a character typed on the keyboard is: control characters act (Tab, Enter, Escape,
// Backspace, Ctrl and a letter), the C1 controls do nothing, and everything else types itself.
TerminalKey KeyOfCharacter(char32_t code);

// One character of the locale's multibyte encoding at the start of `bytes` (not empty), as
// a keyboard sends it: its code point and the bytes it takes. A byte the locale cannot decode
// is U+FFFD taking that one byte, so what follows it is read afresh. `incomplete` says the
// bytes end inside a character that more bytes may finish (code and length are then unset).
struct LocaleCharacter {
    char32_t code = 0;
    std::size_t bytes = 0;
    bool incomplete = false;
};
LocaleCharacter DecodeLocale(const std::string& bytes);

// `code` as UTF-8; a code point that is no character (a surrogate, past U+10FFFF) is U+FFFD.
std::string Utf8Of(char32_t code);

} // namespace kit
