#include "TypeAhead.h"

#include <iterator>

namespace kit {
namespace {
constexpr size_t kMostAnchors = 16;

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
    // of the others, the newest.
    while (anchors.size() > kMostAnchors)
        anchors.erase(std::next(anchors.begin()));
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
