#pragma once
// Keeps a text field's contents right when a person types ahead of the program. A display
// reports the field's whole text together with the serial of the program's text it last
// took over; when the program has set the text since (the line was answered and the field
// emptied, say), the report is mapped onto the new text: what the person typed after the
// part the program already used goes after what the program set. Whatever cannot be
// mapped is dropped, and the serial moves on so the display takes the kit's text over.

#include <cstdint>
#include <map>
#include <string>

namespace kit {

class TypeAhead {
public:
    static constexpr std::uint64_t kAnyBase = ~std::uint64_t(0);

    const std::string& Text() const { return text_; }
    // Grows whenever the program sets the text, or an edit had to be mapped or dropped.
    std::uint64_t Serial() const { return serial_; }

    // The program sets the text.
    void Set(const std::string& text);
    // A display reports the field's text `edited` from `base`; false when nothing changed.
    bool Edit(const std::string& edited, std::uint64_t base);

private:
    // How a display's text from one base maps onto the kit's: `input` stands for `kit`.
    struct Anchor {
        std::string input;
        std::string kit;
    };

    std::string text_;
    std::uint64_t serial_ = 0;
    // The last edit taken: its base and text.
    std::uint64_t inputBase_ = 0;
    std::string inputText_;
    // The kit's text at each serial since the program last set it.
    std::map<std::uint64_t, std::string> history_ { { 0, "" } };
    std::map<std::uint64_t, Anchor> anchors_;
};

} // namespace kit
