#pragma once
// Keeps a text field's contents right when a person types ahead of the program. A display
// reports the field's whole text together with the serial of the program's text it last
// took over; when the program has set the text since (the line was answered and the field
// emptied, say), the report is mapped onto the new text: what the person typed after the
// part the program already used goes after what the program set. Whatever cannot be
// mapped is dropped, and the serial moves on so the display takes the kit's text over.
//
// What it keeps for that is one text per base an edit may still arrive from, bounded (see
// TypeAhead.cpp), and nothing at all while the field takes no edits; setting the text costs
// the same however often it was set before.

#include <cstdint>
#include <deque>
#include <string>
#include <utility>

#include "kit/display/Serial.h"

namespace kit {

class TypeAhead {
public:
    const std::string& Text() const { return text_; }
    // Grows whenever the program sets the text, or an edit had to be mapped or dropped.
    std::uint64_t Serial() const { return serial_; }

    // The program sets the text.
    void Set(const std::string& text);
    // A display reports the field's text `edited` from `base` (kNoSerial: take it as it is);
    // false when nothing changed.
    bool Edit(const std::string& edited, std::uint64_t base);
    // Whether edits can arrive (a disabled field takes none). A field that takes none keeps
    // nothing for them; once it takes them again, only edits from then on are mapped.
    void TakeEdits(bool takes);

private:
    struct Anchor {
        std::uint64_t base;
        std::string input; // a display's text from `base` that stands for set_
    };
    const Anchor* Find(std::uint64_t base) const;
    void Keep(std::uint64_t base, std::string input);
    void Bound();

    std::string text_;
    std::uint64_t serial_ = 0;
    bool takesEdits_ = true;
    // The text the program set last, at setSerial_: what every anchor stands for.
    std::string set_;
    std::uint64_t setSerial_ = 0;
    // The last edit taken: its base and text.
    std::uint64_t inputBase_ = 0;
    std::string inputText_;
    // The kit's text at each serial after setSerial_ (edits that had to be mapped or dropped).
    std::deque<std::pair<std::uint64_t, std::string>> since_;
    size_t sinceBytes_ = 0;
    // By base, oldest first; the first is inputBase_ once the program has set the text.
    std::deque<Anchor> anchors_;
    size_t anchorBytes_ = 0;
};

} // namespace kit
