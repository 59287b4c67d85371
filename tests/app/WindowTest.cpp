// The window a person sees: its frame and limits, its menu, its views and how they follow
// a resize, and the zoom box.

#include "tests/app/AppHarness.h"

namespace {

// A view that is not there gives a default rectangle instead of a null dereference, so its absence
// shows up as a frame that differs from the expected one.
BRect FrameOf(const kit::WindowState& window, const std::string& view)
{
    const kit::ViewState* found = window.View(view);
    return found ? found->frame : BRect();
}

// A BRect holds edges, not sizes: 200 to 500 is a width of 300 and 200 to 351 a height of 151, so
// the window opens at exactly its minimum size. The views' frames count from the window's corner;
// the button's bottom at 146 lies 5 above the window's.
TEST_F(AppHarness, OpensWithItsLayout)
{
    Start();
    const kit::WindowState window = Window();
    EXPECT_EQ(window.title, "Vurl");
    EXPECT_EQ(window.frame, BRect(200, 200, 500, 351));
    EXPECT_EQ(window.minWidth, 300);
    EXPECT_EQ(window.maxWidth, 800);
    EXPECT_EQ(window.minHeight, 151);
    EXPECT_EQ(window.maxHeight, 600);
    EXPECT_EQ(window.type, B_TITLED_WINDOW);
    EXPECT_EQ(window.flags, uint32(B_ASYNCHRONOUS_CONTROLS));

    ASSERT_EQ(window.menus.size(), 1u);
    EXPECT_EQ(window.menus[0].label, "File");
    const auto& items = window.menus[0].items;
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].label, "Load Brain");
    EXPECT_EQ(items[0].shortcut, 'L');
    EXPECT_EQ(items[1].label, "About Vurl");
    EXPECT_EQ(items[1].shortcut, 'A');
    EXPECT_TRUE(items[2].separator);
    EXPECT_EQ(items[3].label, "Quit");
    EXPECT_EQ(items[3].shortcut, 'Q');

    // Fields and button keep their tops; their heights follow the font.
    EXPECT_EQ(FrameOf(window, "MenuBar"), BRect(0, 0, 300, 21));
    EXPECT_EQ(FrameOf(window, "primeView"), BRect(0, 22, 300, 151));
    EXPECT_EQ(FrameOf(window, "TextVurl"), BRect(5, 27, 295, 49));
    EXPECT_EQ(FrameOf(window, "TextUser"), BRect(5, 57, 295, 79));
    EXPECT_EQ(FrameOf(window, "ButtonSayIt"), BRect(5, 122, 295, 146));

    const kit::ViewState* prime = window.View("primeView");
    ASSERT_NE(prime, nullptr);
    EXPECT_TRUE(prime->hasViewColor);
    EXPECT_EQ(prime->viewColor, (rgb_color { 232, 232, 232, 255 }));
    EXPECT_EQ(prime->resizingMode, uint32(0x1234));

    const kit::ViewState* vurl = window.View("TextVurl");
    const kit::ViewState* user = window.View("TextUser");
    const kit::ViewState* button = window.View("ButtonSayIt");
    // Stops the test here if a view is missing, since the lines below go through all three
    // pointers.
    ASSERT_TRUE(vurl && user && button);
    EXPECT_EQ(vurl->label, "Computer: ");
    EXPECT_EQ(vurl->divider, 72.5f);
    EXPECT_FALSE(vurl->enabled);
    EXPECT_EQ(vurl->resizingMode, uint32(0x1214));
    EXPECT_EQ(user->label, "User: ");
    EXPECT_EQ(user->divider, 72.5f);
    EXPECT_TRUE(user->enabled);
    EXPECT_EQ(button->label, "(Press Enter)");
    EXPECT_EQ(button->resizingMode, uint32(0x3535));
    EXPECT_EQ(window.defaultButton, "ButtonSayIt");
    EXPECT_EQ(window.focus, "TextUser");
}

// The window opens at 300 by 151, so this resize adds 200 to the width and 249 to the height; the
// expected frames follow from those two numbers.
TEST_F(AppHarness, ViewsFollowAResize)
{
    Start();
    display.Resize(500, 400);
    Settle();
    const kit::WindowState window = Window();
    EXPECT_EQ(window.frame, BRect(200, 200, 700, 600));
    EXPECT_EQ(FrameOf(window, "MenuBar"), BRect(0, 0, 500, 21));
    EXPECT_EQ(FrameOf(window, "primeView"), BRect(0, 22, 500, 400));
    // Fields stretch sideways; the button keeps its width, its distance from the bottom,
    // and stays centred.
    EXPECT_EQ(FrameOf(window, "TextVurl"), BRect(5, 27, 495, 49));
    EXPECT_EQ(FrameOf(window, "TextUser"), BRect(5, 57, 495, 79));
    // Worked from the opening frame (5, 122, 295, 146): the 249 of added height moves it down to
    // 371 and 395, and half of the 200 of added width moves it right to 105 and 395.
    EXPECT_EQ(FrameOf(window, "ButtonSayIt"), BRect(105, 371, 395, 395));
}

// Width and height are held to their limits separately: 900 by 100 becomes 800 by 151, one cut
// down and the other raised. The rows share one window, so each resize starts from the size the
// row before left.
TEST_F(AppHarness, SizeStaysWithinTheLimits)
{
    struct Row {
        const char* name;
        float width, height;
        float expectedWidth, expectedHeight;
    };
    const Row rows[] = {
        { "too small", 100, 50, 300, 151 },
        { "too large", 2000, 1500, 800, 600 },
        { "within", 640, 480, 640, 480 },
        { "wide but short", 900, 100, 800, 151 },
    };
    Start();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        display.Resize(row.width, row.height);
        Settle();
        EXPECT_EQ(Window().frame.Width(), row.expectedWidth);
        EXPECT_EQ(Window().frame.Height(), row.expectedHeight);
    }
}

TEST_F(AppHarness, ZoomBoxRestoresTheFirstFrame)
{
    Start();
    const kit::WindowState first = Window();
    display.Resize(700, 500);
    display.Move(10, 40);
    Settle();
    // Without this check the test would also pass if the resize and the move had done nothing.
    ASSERT_NE(Window().frame, first.frame);
    // The second press finds the window already at its first frame and must leave it there; a zoom
    // box that switched between two frames would go back to 700 by 500.
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE(press);
        display.PressZoomBox();
        Settle();
        const kit::WindowState zoomed = Window();
        EXPECT_EQ(zoomed.frame, BRect(200, 200, 500, 351));
        EXPECT_GT(zoomed.frameSerial, first.frameSerial) << "the display must be told to move the window";
        EXPECT_EQ(FrameOf(zoomed, "ButtonSayIt"), FrameOf(first, "ButtonSayIt"));
        EXPECT_EQ(FrameOf(zoomed, "TextUser"), FrameOf(first, "TextUser"));
    }
}

// The answer to "hello" gives the field a known text first, so an edit that got through would show
// as "typed over" in its place.
TEST_F(AppHarness, ComputerFieldCannotBeTypedInto)
{
    Start({ Brain("greeter.brn") });
    Say("hello");
    kit::input::EditText(Window().id, "TextVurl", "typed over");
    Settle();
    EXPECT_EQ(Text("TextVurl"), "Hello to you.");
}

} // namespace
