/*
 * Connects the program to the display in both directions. Messages reach DispatchMessage, which
 * sends input to DispatchInput or TypeLines; these find the view by name and change it, or run a
 * control's message through Act. Changes set changed_, and PublishChange later sends the display
 * one full State(). frameSerial_ rises when the program or the size limits alter the frame, which
 * lets reports based on an older frame be ignored.
 */
#include "kit/interface/Window.h"

#include <algorithm>

#include "kit/display/Display.h"
#include "kit/display/InputCodes.h"
#include "kit/interface/Button.h"
#include "kit/interface/MenuBar.h"
#include "kit/interface/TextControl.h"
#include "kit/messaging/Activity.h"
#include "kit/messaging/Application.h"

BWindow::BWindow(BRect frame, const char* title, window_type type, uint32 flags, uint32)
    : BLooper(title)
    , root_(new BView(BRect(0, 0, frame.Width(), frame.Height()), "", B_FOLLOW_ALL, 0))
    , title_(title ? title : "")
    , frame_(frame)
    , type_(type)
    , flags_(flags)
{
    root_->SetWindow(this);
    if (be_app != nullptr)
        be_app->AddWindow(this);
}

BWindow::~BWindow()
{
    // The loop must end before the views go, since its thread uses them.
    Quit();
    WaitForLoop();
    // Each view calls ViewGoing from its destructor, so the tree is deleted here, while the
    // window's members still exist.
    delete root_;
}

void BWindow::Show()
{
    if (HasEnded())
        return;
    Lock();
    visible_ = true;
    changed_ = true;
    Unlock();
    Run();
}

void BWindow::Hide()
{
    Lock();
    visible_ = false;
    changed_ = true;
    Unlock();
}

void BWindow::SetTitle(const char* title)
{
    title_ = title ? title : "";
    changed_ = true;
}

void BWindow::SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight)
{
    minWidth_ = minWidth;
    // std::clamp needs a low bound no greater than the high one, so the minimum wins: limits of
    // 300 to 200 become 300 to 300.
    maxWidth_ = std::max(minWidth, maxWidth);
    minHeight_ = minHeight;
    maxHeight_ = std::max(minHeight, maxHeight);
    ApplySize(frame_.Width(), frame_.Height());
    ++frameSerial_;
    changed_ = true;
}

void BWindow::GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight, float* maxHeight) const
{
    if (minWidth)
        *minWidth = minWidth_;
    if (maxWidth)
        *maxWidth = maxWidth_;
    if (minHeight)
        *minHeight = minHeight_;
    if (maxHeight)
        *maxHeight = maxHeight_;
}

void BWindow::ResizeTo(float width, float height)
{
    ApplySize(width, height);
    ++frameSerial_;
    changed_ = true;
}

void BWindow::MoveTo(BPoint where)
{
    frame_.OffsetTo(where.x, where.y);
    ++frameSerial_;
    changed_ = true;
}

// Resizes the root along with the frame, and the views follow from there. The serial is left to
// the callers, because a size reported by the display raises it only when clamped.
void BWindow::ApplySize(float width, float height)
{
    width = std::clamp(width, minWidth_, maxWidth_);
    height = std::clamp(height, minHeight_, maxHeight_);
    frame_.right = frame_.left + width;
    frame_.bottom = frame_.top + height;
    root_->ResizeTo(width, height);
}

// A base of kNoSerial fits any frame. Otherwise the serials must match: after ResizeTo takes the
// serial from 4 to 5, a report based on 4 is ignored and cannot undo the new size.
bool BWindow::FrameReportIsCurrent(const BMessage* message) const
{
    const std::uint64_t base = kit::code::FindBase(*message);
    return base == kit::kNoSerial || base == frameSerial_;
}

void BWindow::ResizeFromInput(float width, float height)
{
    // With a maximum width of 400, a report of 500 becomes 400 and raises the serial; a report of
    // 300 within the limits does not.
    ApplySize(width, height);
    // The display already shows the size it asked for; it only needs telling when the
    // limits changed it.
    if (frame_.Width() != width || frame_.Height() != height)
        ++frameSerial_;
    changed_ = true;
}

void BWindow::AddChild(BView* view)
{
    root_->AddChild(view);
}
bool BWindow::RemoveChild(BView* view)
{
    return root_->RemoveChild(view);
}
BView* BWindow::ChildAt(int32 index) const
{
    return root_->ChildAt(index);
}

BView* BWindow::FindView(const char* name) const
{
    for (int32 i = 0; i < root_->CountChildren(); ++i)
        if (BView* found = root_->ChildAt(i)->FindView(name))
            return found;
    return nullptr;
}

void BWindow::SetDefaultButton(BButton* button)
{
    defaultButton_ = button;
    changed_ = true;
}

// A view can take the focus at any time but clear it only while holding it, so one that lets go
// late does not rob another.
void BWindow::SetFocus(BView* focus, BView* requester)
{
    if (focus == nullptr && focus_ != requester)
        return; // losing focus it did not have
    focus_ = focus;
    changed_ = true;
}

// Only the address may be used: when ~BView calls this, the derived part of the view is already
// gone.
void BWindow::ViewGoing(BView* view)
{
    if (focus_ == view)
        focus_ = nullptr;
    if (defaultButton_ == view)
        defaultButton_ = nullptr;
    changed_ = true;
}

void BWindow::Zoom(BPoint origin, float width, float height)
{
    MoveTo(origin);
    ResizeTo(width, height);
}

// Act also enters here, so a control's message can carry a code such as B_QUIT_REQUESTED and is
// handled like a queued one.
void BWindow::DispatchMessage(BMessage* message)
{
    switch (message->what) {
    case B_QUIT_REQUESTED:
        if (QuitRequested())
            Quit();
        return;
    case B_ZOOM:
        Zoom(BPoint(frame_.left, frame_.top), maxWidth_, maxHeight_);
        return;
    case kit::code::kEditText:
    case kit::code::kFocus:
    case kit::code::kEnter:
    case kit::code::kShortcut:
    case kit::code::kMenuItem:
    case kit::code::kButton:
    case kit::code::kResize:
    case kit::code::kMove:
        DispatchInput(message);
        return;
    case kit::code::kTypeLines:
        TypeLines(message);
        return;
    default:
        BLooper::DispatchMessage(message);
    }
}

void BWindow::DispatchInput(BMessage* message)
{
    std::string name;
    message->FindString("view", &name);
    // A null view is fine for Enter, shortcuts, menus and frame reports, which do not use it; the
    // other events then do nothing.
    BView* view = name.empty() ? nullptr : FindView(name.c_str());
    switch (message->what) {
    case kit::code::kEditText: {
        std::string text;
        if (auto* field = dynamic_cast<BTextControl*>(view);
            field && message->FindString("text", &text) == B_OK)
            field->SetTextFromInput(text, kit::code::FindBase(*message), kit::code::FindEdit(*message));
        break;
    }
    case kit::code::kFocus:
        if (view != nullptr)
            view->MakeFocus(true);
        break;
    case kit::code::kEnter:
        if (defaultButton_ != nullptr && defaultButton_->IsEnabled())
            Act(defaultButton_->Message());
        break;
    case kit::code::kShortcut: {
        int32 key = 0;
        message->FindInt32("key", &key);
        for (int32 i = 0; i < root_->CountChildren(); ++i)
            if (auto* bar = dynamic_cast<BMenuBar*>(root_->ChildAt(i)))
                if (BMenuItem* item = bar->FindShortcut(char(key)); item && item->IsEnabled()) {
                    Act(item->Message());
                    // Stops after acting, since the message may have changed the root's children.
                    // A disabled match does not stop the search, so a later bar gets its turn.
                    break;
                }
        break;
    }
    case kit::code::kMenuItem: {
        int32 menu = -1, index = -1;
        message->FindInt32("menu", &menu);
        message->FindInt32("item", &index);
        for (int32 i = 0; i < root_->CountChildren(); ++i)
            if (auto* bar = dynamic_cast<BMenuBar*>(root_->ChildAt(i))) {
                BMenu* found = bar->MenuAt(menu);
                BMenuItem* item = found ? found->ItemAt(index) : nullptr;
                if (item && !item->IsSeparator() && item->IsEnabled())
                    Act(item->Message());
                break;
            }
        break;
    }
    case kit::code::kButton:
        if (auto* button = dynamic_cast<BButton*>(view); button && button->IsEnabled())
            Act(button->Message());
        break;
    case kit::code::kResize: {
        if (!FrameReportIsCurrent(message))
            break;
        float width = frame_.Width(), height = frame_.Height();
        message->FindFloat("width", &width);
        message->FindFloat("height", &height);
        ResizeFromInput(width, height);
        break;
    }
    case kit::code::kMove: {
        if (!FrameReportIsCurrent(message))
            break;
        float left = frame_.left, top = frame_.top;
        message->FindFloat("left", &left);
        message->FindFloat("top", &top);
        // The serial stays as it is, unlike in MoveTo: the display itself reported this position,
        // so its next report may build on the same serial.
        frame_.OffsetTo(left, top);
        changed_ = true;
        break;
    }
    }
}

// Each round pairs the text and edit at one index, fills the field and presses the default button,
// until either list ends. Lines left over by the early return are not queued again here.
void BWindow::TypeLines(BMessage* message)
{
    std::string name;
    message->FindString("view", &name);
    auto* field = dynamic_cast<BTextControl*>(name.empty() ? nullptr : FindView(name.c_str()));
    std::string text;
    std::int64_t edit = 0;
    for (int32 i = 0; field != nullptr && message->FindString("text", i, &text) == B_OK
         && message->FindInt64("edit", i, &edit) == B_OK;
         ++i) {
        // The display hears of every line, so it can tell which lines were taken: the state
        // after each Enter holds the line's edit among the field's edits taken.
        field->SetTextFromInput(text, kit::kNoSerial, std::uint64_t(edit));
        if (defaultButton_ != nullptr && defaultButton_->IsEnabled())
            Act(defaultButton_->Message());
        // PublishChange skips when changed_ is false, so this asks for a state after each line.
        changed_ = true;
        PublishChange();
        // The next line waits while anything else is outstanding (this message counts one), as it
        // would have waited behind it had it been typed after the kit was idle.
        if (HasEnded() || kit::Activity::Outstanding() > 1)
            return;
    }
}

void BWindow::Act(const BMessage* message)
{
    // At once, not queued: what a person typed after pressing Enter is already queued
    // behind this event and must reach the window after the press, not before it.
    if (message == nullptr)
        return;
    // The handler may alter the message or delete the control that owns it; the copy lasts until
    // dispatch returns.
    BMessage copy(*message);
    DispatchMessage(&copy);
}

kit::WindowState BWindow::State() const
{
    kit::WindowState state;
    state.id = Id();
    state.title = title_;
    state.frame = frame_;
    state.frameSerial = frameSerial_;
    state.minWidth = minWidth_;
    state.maxWidth = maxWidth_;
    state.minHeight = minHeight_;
    state.maxHeight = maxHeight_;
    state.visible = visible_;
    state.type = type_;
    state.flags = flags_;
    for (int32 i = 0; i < root_->CountChildren(); ++i)
        AddViewStates(root_->ChildAt(i), -1, 0, 0, state);
    if (focus_ != nullptr)
        state.focus = focus_->Name();
    if (defaultButton_ != nullptr)
        state.defaultButton = defaultButton_->Name();
    return state;
}

// Adds a view before its children, so a parent's index is below theirs. dx and dy carry the
// ancestors' offsets: a child at (5, 5) in a top-level view at (10, 20) is reported at (15, 25).
void BWindow::AddViewStates(const BView* view, int parent, float dx, float dy, kit::WindowState& state) const
{
    kit::ViewState viewState;
    view->FillState(viewState);
    viewState.parent = parent;
    viewState.frame = view->Frame().OffsetByCopy(dx, dy);
    const int index = int(state.views.size());
    state.views.push_back(std::move(viewState));
    if (auto* bar = dynamic_cast<const BMenuBar*>(view); bar && state.menus.empty())
        bar->FillMenus(state.menus);
    const BRect frame = view->Frame();
    for (int32 i = 0; i < view->CountChildren(); ++i)
        AddViewStates(view->ChildAt(i), index, dx + frame.left, dy + frame.top, state);
}

void BWindow::WillUnlock()
{
    PublishChange();
}

void BWindow::PublishChange()
{
    if (!changed_ || HasEnded())
        return;
    // Cleared before the call, so a change made while the display is being told is kept for the
    // next publish.
    changed_ = false;
    kit::Display::Current().WindowChanged(State());
}

void BWindow::LoopEnded()
{
    visible_ = false;
    // Drops a pending change, so none is left to publish after WindowClosed.
    changed_ = false;
    kit::Display::Current().WindowClosed(Id());
}
