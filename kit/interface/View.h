#pragma once
// A rectangle of a window with a name, children, a resizing mode and a colour. A view
// belongs to its parent (or window), which deletes it; it keeps a plain pointer back.
// Change a view only on its window's thread or with its window's lock held.

#include <string>
#include <vector>

#include "kit/display/DisplayState.h"
#include "kit/interface/Rect.h"
#include "kit/support/KitDefs.h"

class BWindow;

class BView {
public:
    BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
    virtual ~BView();
    BView(const BView&) = delete;
    BView& operator=(const BView&) = delete;

    void AddChild(BView* child);
    bool RemoveChild(BView* child);
    int32 CountChildren() const { return int32(children_.size()); }
    BView* ChildAt(int32 index) const;
    // This view or the first descendant with that name, or null.
    BView* FindView(const char* name);
    BView* Parent() const { return parent_; }
    BWindow* Window() const { return window_; }

    const char* Name() const { return name_.c_str(); }
    // In the parent's coordinates.
    BRect Frame() const { return frame_; }
    // In the view's own coordinates: (0, 0, width, height).
    BRect Bounds() const { return BRect(0, 0, frame_.Width(), frame_.Height()); }
    uint32 ResizingMode() const { return resizingMode_; }
    uint32 Flags() const { return flags_; }

    void MoveTo(float left, float top);
    void ResizeTo(float width, float height);

    void SetViewColor(rgb_color color);
    void SetViewColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha = 255);
    rgb_color ViewColor() const { return viewColor_; }

    // Gives this view the window's focus (or takes it away); remembered until the view is
    // added to a window.
    virtual void MakeFocus(bool focused = true);
    bool IsFocus() const;

    // Tells displays what the view is for (kit::ViewRole); none unless set.
    void SetRole(kit::ViewRole role);
    kit::ViewRole Role() const { return role_; }

    // For displays: the view's own part of the window's state.
    virtual kit::ViewKind Kind() const { return kit::ViewKind::Plain; }
    virtual void FillState(kit::ViewState& state) const;

protected:
    // Tells the window that what a display shows has changed.
    void Changed();
    virtual void AttachedToWindow() { }
    void SetFrameHeight(float height) { frame_.bottom = frame_.top + height; }

private:
    friend class BWindow;
    void SetWindow(BWindow* window);
    // Moves and stretches this view as its resizing mode says for a parent that grew by
    // (dx, dy), then its children for its own change.
    void ParentResizedBy(float dx, float dy);
    void ResizeChildrenBy(float dx, float dy);

    std::string name_;
    BRect frame_;
    uint32 resizingMode_;
    uint32 flags_;
    rgb_color viewColor_;
    bool hasViewColor_ = false;
    kit::ViewRole role_ = kit::ViewRole::None;
    bool wantsFocus_ = false;
    BView* parent_ = nullptr;
    BWindow* window_ = nullptr;
    std::vector<BView*> children_;
};
