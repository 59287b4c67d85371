#pragma once
// A window: a looper whose thread starts with Show and serves every handler of the window,
// a frame on screen with size limits, a tree of views, a default button and a focus.
// The window publishes its state to the display whenever its lock is released after a
// change, so every change made under the lock reaches the screen as one update.

#include <cstdint>
#include <string>

#include "kit/display/DisplayState.h"
#include "kit/interface/Rect.h"
#include "kit/interface/View.h"
#include "kit/messaging/Looper.h"

class BButton;

class BWindow : public BLooper {
public:
    BWindow(BRect frame, const char* title, window_type type, uint32 flags,
        uint32 workspace = B_CURRENT_WORKSPACE);
    // Delete a window only once its loop has ended; the application does that when it quits.
    ~BWindow() override;

    // The first Show starts the window's thread.
    void Show();
    void Hide();
    bool IsHidden() const { return !visible_; }

    // Copies the title.
    void SetTitle(const char* title);
    const char* Title() const { return title_.c_str(); }

    void SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight);
    void GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight, float* maxHeight) const;
    // Within the size limits; the views follow their resizing modes.
    void ResizeTo(float width, float height);
    void MoveTo(BPoint where);
    void MoveTo(float left, float top) { MoveTo(BPoint(left, top)); }
    // The client area on screen, and in the window's own coordinates.
    BRect Frame() const { return frame_; }
    BRect Bounds() const { return BRect(0, 0, frame_.Width(), frame_.Height()); }

    void AddChild(BView* view);
    bool RemoveChild(BView* view);
    BView* FindView(const char* name) const;
    BView* ChildAt(int32 index) const;

    // Enter presses the default button.
    void SetDefaultButton(BButton* button);
    BButton* DefaultButton() const { return defaultButton_; }
    BView* CurrentFocus() const { return focus_; }

    // The zoom box: `origin`, `width` and `height` are the frame the kit proposes (the
    // largest the size limits allow). The default takes it.
    virtual void Zoom(BPoint origin, float width, float height);

    void DispatchMessage(BMessage* message) override;

    // For displays and tests: the window's state now. Call with the lock held.
    kit::WindowState State() const;

protected:
    void WillUnlock() override;
    void LoopEnded() override;

private:
    friend class BView;
    friend class BApplication;
    void MarkChanged() { changed_ = true; }
    void SetFocus(BView* focus, BView* requester);
    void ViewGoing(BView* view);
    void ApplySize(float width, float height);
    void ResizeFromInput(float width, float height);
    // Whether a display's size or position report was made from the frame the window has now.
    bool FrameReportIsCurrent(const BMessage* message) const;
    void DispatchInput(BMessage* message);
    void TypeLines(BMessage* message);
    // Tells the display of a change now, as releasing the lock would.
    void PublishChange();
    void Act(const BMessage* message);
    void AddViewStates(const BView* view, int parent, float dx, float dy, kit::WindowState& state) const;

    BView* root_;
    std::string title_;
    BRect frame_;
    std::uint64_t frameSerial_ = 0;
    float minWidth_ = 0, maxWidth_ = 1e6f, minHeight_ = 0, maxHeight_ = 1e6f;
    window_type type_;
    uint32 flags_;
    bool visible_ = false;
    bool changed_ = true;
    BView* focus_ = nullptr;
    BButton* defaultButton_ = nullptr;
};
