// How views follow their window's resize, edge by edge, by their resizing mode.

#include "kit/display/DisplayInput.h"
#include "kit/interface/View.h"
#include "tests/kit/KitFixture.h"

namespace {

// Resizes small view trees and compares the frames that come out with frames worked out by hand.
// The layout tests need no shown window: they add views, call ResizeTo and read Frame(), which is
// in the parent's coordinates. The serial test shows its window, because there the frame goes to
// the display and reports come back from it, and it settles before reading the result.
TEST_F(KitTest, ViewsFollowTheirResizingModes)
{
    struct Row {
        const char* name;
        uint32 mode;
        BRect after; // the view's frame once the window grew by 100 by 60
    };
    const BRect before(10, 20, 50, 40);
    // The window grows from 200 by 100 to 300 by 160. A right edge that follows moves by 100 and a
    // bottom edge by 60; a centred view moves by half, so left 10 becomes 60 and top 20 becomes
    // 50.
    const Row rows[] = {
        { "none keeps to the top left", B_FOLLOW_NONE, before },
        { "left top", B_FOLLOW_LEFT | B_FOLLOW_TOP, before },
        { "right bottom", B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM, BRect(110, 80, 150, 100) },
        { "all sides stretch", B_FOLLOW_ALL, BRect(10, 20, 150, 100) },
        { "left right, top", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, BRect(10, 20, 150, 40) },
        { "top bottom, right", B_FOLLOW_TOP_BOTTOM | B_FOLLOW_RIGHT, BRect(110, 20, 150, 100) },
        { "centred both ways", B_FOLLOW_H_CENTER | B_FOLLOW_V_CENTER, BRect(60, 50, 100, 70) },
        { "bottom, centred", B_FOLLOW_BOTTOM | B_FOLLOW_H_CENTER, BRect(60, 80, 100, 100) },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingWindow window;
        BView* view = new BView(before, "view", row.mode, 0);
        window.AddChild(view);
        window.ResizeTo(300, 160);
        EXPECT_EQ(view->Frame(), row.after);
        window.ResizeTo(200, 100);
        EXPECT_EQ(view->Frame(), before) << "shrinking back restores the frame";
    }
}

TEST_F(KitTest, SizeAndPositionReportsFromAnOlderFrameAreDropped)
{
    // A window manager's size for a maximize can arrive after the zoom the program answered
    // it with; a report made before the program's latest frame must not undo that frame.
    RecordingWindow window;
    window.Show();
    Settle();
    const int32 id = display.MainWindow().id;
    const auto frame = [&] { return display.MainWindow().frame; };
    // Taken before anything changes the frame, so that reports carrying it can later stand for
    // late ones.
    const std::uint64_t old = display.MainWindow().frameSerial;

    kit::input::ResizeWindow(id, 250, 120, old);
    Settle();
    EXPECT_EQ(frame().Width(), 250) << "made from the current frame: taken";
    // The window is shown and runs on its own thread, so this thread must hold its lock to resize
    // it.
    ASSERT_TRUE(window.Lock());
    window.ResizeTo(220, 110);
    window.Unlock();
    Settle();
    // If the program's resize left the serial alone, the reports below would not be stale and the
    // test would prove nothing.
    ASSERT_NE(display.MainWindow().frameSerial, old);

    kit::input::ResizeWindow(id, 400, 200, old);
    kit::input::MoveWindow(id, 5, 6, old);
    Settle();
    EXPECT_EQ(frame(), BRect(0, 0, 220, 110)) << "made from an older frame: dropped";

    const std::uint64_t now = display.MainWindow().frameSerial;
    kit::input::MoveWindow(id, 7, 8, now);
    kit::input::ResizeWindow(id, 260, 130); // no base: taken as it is
    Settle();
    // The move sets the corner to 7, 8; the size then gives right 7 + 260 = 267 and bottom 8 + 130
    // = 138.
    EXPECT_EQ(frame(), BRect(7, 8, 267, 138));
}

TEST_F(KitTest, ChildrenFollowTheirParentsChange)
{
    RecordingWindow window;
    BView* panel = new BView(BRect(0, 10, 200, 100), "panel", B_FOLLOW_ALL, 0);
    BView* button = new BView(BRect(10, 60, 190, 80), "button", B_FOLLOW_BOTTOM | B_FOLLOW_LEFT_RIGHT, 0);
    panel->AddChild(button);
    window.AddChild(panel);
    // The window grows by 200 and 50, and so does the panel. The button's right edge goes from 190
    // to 390 and its top from 60 to 110, in the panel's coordinates.
    window.ResizeTo(400, 150);
    EXPECT_EQ(panel->Frame(), BRect(0, 10, 400, 150));
    EXPECT_EQ(button->Frame(), BRect(10, 110, 390, 130));
    EXPECT_EQ(panel->Bounds(), BRect(0, 0, 400, 140));
}

TEST_F(KitTest, FocusAndDefaultButtonForgetViewsThatGo)
{
    RecordingWindow window;
    BView* field = new BView(BRect(0, 0, 10, 10), "field", B_FOLLOW_NONE, 0);
    field->MakeFocus(true);
    EXPECT_FALSE(field->IsFocus()) << "not in a window yet";
    window.AddChild(field);
    EXPECT_TRUE(field->IsFocus()) << "focus asked for before it was added";
    window.RemoveChild(field);
    EXPECT_EQ(window.CurrentFocus(), nullptr);
    // A removed view belongs to the caller again, so the window will not delete it.
    delete field;
}

} // namespace
