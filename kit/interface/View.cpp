/*
 * Keeps the view tree and its links to the window. Window pointers and size changes travel down
 * the tree through SetWindow and ResizeChildrenBy, while Changed goes straight to the window,
 * which gathers changes for the display.
 */
#include "kit/interface/View.h"

#include <algorithm>

#include "kit/interface/Window.h"

BView::BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
    : name_(name ? name : "")
    , frame_(frame)
    , resizingMode_(resizingMode)
    , flags_(flags)
{
}

BView::~BView()
{
    // The window may hold this view as its focus or default button and must forget it first.
    if (window_ != nullptr)
        window_->ViewGoing(this);
    for (BView* child : children_) {
        child->parent_ = nullptr;
        delete child;
    }
}

void BView::AddChild(BView* child)
{
    // A view that has a parent is refused without notice; remove it from there first.
    if (child == nullptr || child->parent_ != nullptr)
        return;
    child->parent_ = this;
    children_.push_back(child);
    child->SetWindow(window_);
    Changed();
}

// The child is not deleted: the caller owns it again.
bool BView::RemoveChild(BView* child)
{
    auto found = std::find(children_.begin(), children_.end(), child);
    if (found == children_.end())
        return false;
    children_.erase(found);
    if (window_ != nullptr)
        window_->ViewGoing(child);
    child->parent_ = nullptr;
    child->SetWindow(nullptr);
    Changed();
    return true;
}

BView* BView::ChildAt(int32 index) const
{
    if (index < 0 || size_t(index) >= children_.size())
        return nullptr;
    return children_[size_t(index)];
}

BView* BView::FindView(const char* name)
{
    // Depth first: an earlier child's whole subtree comes before the next child.
    if (name_ == name)
        return this;
    for (BView* child : children_)
        if (BView* found = child->FindView(name))
            return found;
    return nullptr;
}

void BView::MoveTo(float left, float top)
{
    frame_.OffsetTo(left, top);
    Changed();
}

void BView::ResizeTo(float width, float height)
{
    // Measured before the edges move: children need the change, so growing from 100 to 120 wide
    // passes them 20.
    const float dx = width - frame_.Width();
    const float dy = height - frame_.Height();
    frame_.right = frame_.left + width;
    frame_.bottom = frame_.top + height;
    ResizeChildrenBy(dx, dy);
    Changed();
}

void BView::SetViewColor(rgb_color color)
{
    viewColor_ = color;
    hasViewColor_ = true;
    Changed();
}

void BView::SetViewColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha)
{
    SetViewColor(rgb_color { red, green, blue, alpha });
}

void BView::MakeFocus(bool focused)
{
    wantsFocus_ = focused;
    if (window_ != nullptr)
        window_->SetFocus(focused ? this : nullptr, this);
}

bool BView::IsFocus() const
{
    return window_ != nullptr && window_->CurrentFocus() == this;
}

void BView::SetRole(kit::ViewRole role)
{
    role_ = role;
    Changed();
}

void BView::FillState(kit::ViewState& state) const
{
    state.kind = Kind();
    state.role = role_;
    state.name = name_;
    state.resizingMode = resizingMode_;
    state.hasViewColor = hasViewColor_;
    state.viewColor = viewColor_;
}

void BView::Changed()
{
    if (window_ != nullptr)
        window_->MarkChanged();
}

// Children come first, so AttachedToWindow runs once the whole subtree has the window. If several
// views want the focus, the last to ask gets it, and a parent asks after its children.
void BView::SetWindow(BWindow* window)
{
    window_ = window;
    for (BView* child : children_)
        child->SetWindow(window);
    if (window_ != nullptr) {
        AttachedToWindow();
        if (wantsFocus_)
            window_->SetFocus(this, this);
    }
}

void BView::ParentResizedBy(float dx, float dy)
{
    const BRect before = frame_;
    frame_ = kit::FrameAfterParentResize(frame_, resizingMode_, dx, dy);
    // Children see this view's own change, which can differ from its parent's.
    ResizeChildrenBy(frame_.Width() - before.Width(), frame_.Height() - before.Height());
}

void BView::ResizeChildrenBy(float dx, float dy)
{
    // A view that only moved stops here, as its children's frames are relative to it.
    if (dx == 0 && dy == 0)
        return;
    for (BView* child : children_)
        child->ParentResizedBy(dx, dy);
}
