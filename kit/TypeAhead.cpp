#include "TypeAhead.h"

#include <iterator>

namespace kit {
namespace {
// A backlog of typed-ahead lines needs an anchor for every base it was typed from, so these
// bound only what no person's typing reaches; they keep a field the program sets over and over
// (the answer field, never typed into) from holding every text it ever showed.
constexpr size_t kMostAnchors = 4096;
constexpr size_t kMostAnchorBytes = 1 << 20;

bool StartsWith(const std::string& s, const std::string& prefix)
{
    return s.compare(0, prefix.size(), prefix) == 0;
}
} // namespace

void TypeAhead::Set(const std::string& text)
{
    // A display at a base it has typed from used that typing up to its last edit; a display
    // that has not typed from its base still shows the kit's text of that base. Older bases
    // can send nothing more: edits arrive in order.
    std::map<std::uint64_t, Anchor> anchors;
    for (const auto& [base, anchor] : anchors_)
        if (base >= inputBase_)
            anchors[base] = Anchor { anchor.input, text };
    for (const auto& [serial, shown] : history_)
        if (serial >= inputBase_)
            anchors[serial] = Anchor { shown, text };
    anchors[inputBase_] = Anchor { inputText_, text };
    // Every base here is at least inputBase_, the one the display types from: keep it and,
    // past the bounds, the newest of the others.
    size_t bytes = 0;
    for (const auto& [base, anchor] : anchors)
        bytes += anchor.input.size() + anchor.kit.size();
    while (anchors.size() > 2 && (anchors.size() > kMostAnchors || bytes > kMostAnchorBytes)) {
        const auto oldest = std::next(anchors.begin());
        bytes -= oldest->second.input.size() + oldest->second.kit.size();
        anchors.erase(oldest);
    }
    anchors_ = std::move(anchors);

    text_ = text;
    ++serial_;
    history_ = { { serial_, text_ } };
}

bool TypeAhead::Edit(const std::string& edited, std::uint64_t base)
{
    if (base == kAnyBase || base == serial_) {
        inputBase_ = base == kAnyBase ? serial_ : base;
        inputText_ = edited;
        if (edited == text_)
            return false;
        text_ = edited;
        return true;
    }
    auto anchor = anchors_.find(base);
    if (anchor != anchors_.end() && StartsWith(edited, anchor->second.input)) {
        text_ = anchor->second.kit + edited.substr(anchor->second.input.size());
        inputBase_ = base;
        inputText_ = edited;
    }
    ++serial_;
    history_[serial_] = text_;
    return true;
}

} // namespace kit
