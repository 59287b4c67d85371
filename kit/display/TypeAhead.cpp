#include "kit/display/TypeAhead.h"

#include <algorithm>

namespace kit {
namespace {
// A backlog of typed-ahead lines needs an anchor for every base it was typed from, so these
// bound only what no person's typing reaches; they keep a field the program sets over and over
// without anyone typing from it from holding every text it ever showed.
constexpr size_t kMostAnchors = 4096;
constexpr size_t kMostAnchorBytes = 1 << 20;

bool StartsWith(const std::string& s, const std::string& prefix)
{
    return s.compare(0, prefix.size(), prefix) == 0;
}
} // namespace

const TypeAhead::Anchor* TypeAhead::Find(std::uint64_t base) const
{
    const auto found = std::lower_bound(anchors_.begin(), anchors_.end(), base,
        [](const Anchor& anchor, std::uint64_t wanted) { return anchor.base < wanted; });
    return found != anchors_.end() && found->base == base ? &*found : nullptr;
}

void TypeAhead::Keep(std::uint64_t base, std::string input)
{
    anchorBytes_ += input.size();
    anchors_.push_back({ base, std::move(input) });
}

void TypeAhead::Bound()
{
    // The first is the base the display types from: keep it and, past the bounds, the newest
    // of the others.
    while (anchors_.size() > 2 && (anchors_.size() > kMostAnchors || anchorBytes_ > kMostAnchorBytes)) {
        const auto oldest = std::next(anchors_.begin());
        anchorBytes_ -= oldest->input.size();
        anchors_.erase(oldest);
    }
}

void TypeAhead::Set(const std::string& text)
{
    if (takesEdits_) {
        // A display at a base it has typed from used that typing up to its last edit; a display
        // that has not typed from its base still shows the kit's text of that base. Older bases
        // can send nothing more: edits arrive in order. All of them now stand for `text`.
        while (!anchors_.empty() && anchors_.front().base < inputBase_) {
            anchorBytes_ -= anchors_.front().input.size();
            anchors_.pop_front();
        }
        bool typedKept = false;
        if (!anchors_.empty() && anchors_.front().base == inputBase_) {
            anchorBytes_ -= anchors_.front().input.size();
            anchors_.front().input = inputText_;
            anchorBytes_ += inputText_.size();
            typedKept = true;
        }
        // Bases since the last Set are newer than every anchor, so they go at the end.
        const auto keep = [&](std::uint64_t base, std::string& shown) {
            if (base < inputBase_)
                return;
            if (base == inputBase_) {
                Keep(base, inputText_);
                typedKept = true;
            } else {
                Keep(base, std::move(shown));
            }
        };
        keep(setSerial_, set_);
        for (auto& [serial, shown] : since_)
            keep(serial, shown);
        since_.clear();
        sinceBytes_ = 0;
        if (!typedKept) {
            // Its text since the last Set went past the bounds; it is still older than the rest.
            anchorBytes_ += inputText_.size();
            anchors_.push_front({ inputBase_, inputText_ });
        }
        Bound();
        set_ = text;
    }
    text_ = text;
    ++serial_;
    setSerial_ = serial_;
}

bool TypeAhead::Edit(const std::string& edited, std::uint64_t base)
{
    if (base == kNoSerial || base == serial_) {
        inputBase_ = serial_;
        inputText_ = edited;
        if (edited == text_)
            return false;
        text_ = edited;
        return true;
    }
    if (const Anchor* anchor = Find(base); anchor && StartsWith(edited, anchor->input)) {
        text_ = set_ + edited.substr(anchor->input.size());
        inputBase_ = base;
        inputText_ = edited;
    }
    ++serial_;
    if (takesEdits_) {
        // A display may take this text over and type from it.
        sinceBytes_ += text_.size();
        since_.emplace_back(serial_, text_);
        while (since_.size() > 1 && (since_.size() > kMostAnchors || sinceBytes_ > kMostAnchorBytes)) {
            sinceBytes_ -= since_.front().second.size();
            since_.pop_front();
        }
    }
    return true;
}

void TypeAhead::TakeEdits(bool takes)
{
    if (takes == takesEdits_)
        return;
    takesEdits_ = takes;
    anchors_.clear();
    anchorBytes_ = 0;
    since_.clear();
    sinceBytes_ = 0;
    // From now on the display types from the text as it is.
    set_ = takes ? text_ : std::string();
    setSerial_ = serial_;
    inputBase_ = serial_;
    inputText_ = set_;
}

} // namespace kit
