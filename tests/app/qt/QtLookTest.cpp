// The main window at the person's font and theme: at every font from 8 to 20 points, under a
// light and a dark palette, nothing is cut, hidden or overlapping and every text can be read;
// the load panel grows with the font and shows every name whole.

#include <QHeaderView>
#include <QMenuBar>
#include <QScreen>
#include <QTreeView>
#include <QStyle>
#include <QToolButton>
#include <algorithm>

#include "kit/qt/QtContrast.h"
#include "tests/app/qt/QtAppHarness.h"

namespace {

// Builds the palette for the dark half of the looks. The constructor derives every role and group
// from one dark grey, and the loop then sets the roles that the checks in ExpectLaidOut compare.
QPalette DarkPalette()
{
    // As dark desktop themes give it: light text on dark grey, fields darker still.
    QPalette dark(QColor(0x31, 0x36, 0x3b));
    const QColor text(0xef, 0xf0, 0xf1);
    // Only the Active and Inactive groups are set; the Disabled group keeps what the constructor
    // derived. ExpectLaidOut likewise compares the theme for these two groups alone.
    for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive }) {
        dark.setColor(group, QPalette::Window, QColor(0x31, 0x36, 0x3b));
        dark.setColor(group, QPalette::WindowText, text);
        dark.setColor(group, QPalette::Base, QColor(0x1b, 0x1e, 0x20));
        dark.setColor(group, QPalette::Text, text);
        dark.setColor(group, QPalette::Button, QColor(0x31, 0x36, 0x3b));
        dark.setColor(group, QPalette::ButtonText, text);
        dark.setColor(group, QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
        dark.setColor(group, QPalette::HighlightedText, text);
    }
    return dark;
}

// One parameter of the tests: the application font's size in points, and whether DarkPalette or
// the style's standard palette is in force.
struct Look {
    int points;
    bool dark;
};

// Names a test instance after its look, so { 9, true } becomes "9ptDark". GoogleTest wants these
// names unique within an instantiation and made of letters, digits and underscores, so a new field
// in Look that tells two instances apart must show up here as well.
std::string LookName(const ::testing::TestParamInfo<Look>& info)
{
    return std::to_string(info.param.points) + (info.param.dark ? "ptDark" : "ptLight");
}

// Sets the look before the test body opens a window and puts the old one back afterwards. Font and
// palette belong to the whole application, so without the restore one instance's look would leak
// into the next test in the process.
class QtLookTest : public QtAppHarness, public ::testing::WithParamInterface<Look> {
protected:
    void SetUp() override
    {
        QtAppHarness::SetUp();
        // A fatal failure in the harness's SetUp returns from that function only, so it has to be
        // asked for here before the application's font and palette are touched.
        if (HasFatalFailure())
            return;
        // Both are saved before Use() changes them; the other way round TearDown would restore the
        // test's own look.
        font = QApplication::font();
        palette = QApplication::palette();
        Use(GetParam().points, GetParam().dark);
    }
    void TearDown() override
    {
        QApplication::setFont(font);
        QApplication::setPalette(palette);
        QtAppHarness::TearDown();
    }
    // Before the window exists, or on the GUI thread.
    static void Use(int points, bool dark)
    {
        // Starts from the font in force, so the family and style stay and only the size changes.
        QFont chosen = QApplication::font();
        chosen.setPointSize(points);
        QApplication::setFont(chosen);
        // The light case asks the style for its standard palette instead of keeping the current
        // one, so Use() can also lead back from dark to light, as the change test does for its
        // dark parameter.
        QApplication::setPalette(dark ? DarkPalette() : QApplication::style()->standardPalette());
    }

    QFont font;
    QPalette palette;
};

// What a person must see at any font and palette; on the GUI thread.
void ExpectLaidOut()
{
    // The fatal assertions in here return from ExpectLaidOut alone; the lambda that called it goes
    // on with its next statement.
    kit::QtWindow* window = QtAppHarness::Window();
    ASSERT_NE(window, nullptr);
    auto* bar = QtAppHarness::Child<QMenuBar>("MenuBar");
    QWidget* background = QtAppHarness::Child<QWidget>("primeView");
    auto* button = QtAppHarness::Child<QPushButton>("ButtonSayIt");
    ASSERT_TRUE(bar && background && button);

    // The window keeps its shape, only larger: 300 by 151 in proportion, to the pixel.
    EXPECT_GE(window->width(), 300);
    // The tolerance is worth one pixel of height, or just under two of width. At a height of 302
    // the exact width is 600: 601 passes with a difference of 0.0033 against 0.0066 allowed, and
    // 602 fails.
    EXPECT_NEAR(double(window->width()) / window->height(), 300.0 / 151.0, 300.0 / 151.0 / window->height());
    // This ties the whole function to a window at its first frame: after a resize by hand the
    // minimum would no longer equal the size.
    EXPECT_EQ(window->minimumSize(), window->size()) << "the first frame is the smallest";

    ASSERT_EQ(bar->actions().size(), 1);
    // actionGeometry() is in the bar's own coordinates, hence the comparison with bar->rect() and
    // not with its geometry in the window.
    const QRect file = bar->actionGeometry(bar->actions()[0]);
    EXPECT_TRUE(bar->rect().contains(file))
        << "File at " << file.x() << "," << file.y() << " " << file.width() << "x" << file.height()
        << " in a bar " << bar->height() << " high";
    // A QMenuBar moves titles that do not fit behind an extension button. That button may exist
    // and stay hidden, so only a visible one counts as a failure.
    auto* overflow = bar->findChild<QToolButton*>();
    EXPECT_FALSE(overflow && overflow->isVisible()) << "File went into the overflow button";
    EXPECT_LE(bar->sizeHint().height(), bar->height());

    // Collects the widgets for the pairwise check at the end. The bar has to stay the first entry,
    // because that loop exempts index 0 from lying on the background.
    std::vector<std::pair<const char*, QWidget*>> views = { { "MenuBar", bar } };
    for (const char* name : { "TextVurl", "TextUser" }) {
        SCOPED_TRACE(name);
        auto* label = QtAppHarness::Child<QLabel>((std::string(name) + "Label").c_str());
        auto* field = QtAppHarness::Child<QLineEdit>(name);
        ASSERT_TRUE(label && field);
        // sizeHint() is what the text needs at the current font, so a label narrower than its hint
        // would cut its text.
        EXPECT_LE(label->sizeHint().width(), label->width())
            << "the label \"" << label->text().toStdString() << "\" is cut";
        EXPECT_LE(label->sizeHint().height(), label->height());
        EXPECT_LE(field->sizeHint().height(), field->height()) << "the field is below its natural height";
        // The label's text is measured against primeView's window colour, the surface behind it,
        // and not against a colour of the label's own.
        EXPECT_GE(kit::ContrastRatio(label->palette().color(QPalette::WindowText),
                      background->palette().color(QPalette::Window)),
            kit::kReadableContrast)
            << "the label on the background";
        EXPECT_GE(kit::ContrastRatio(
                      field->palette().color(QPalette::Text), field->palette().color(QPalette::Base)),
            kit::kReadableContrast)
            << "the field's text";
        views.emplace_back(name, field);
        views.emplace_back("a label", label);
    }
    // The answer reads as shown, not as a second place to type: the theme's window colours in
    // the field, against the User field's editable ones.
    const QPalette theme = QApplication::palette();
    for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive }) {
        const QPalette answer = QtAppHarness::Child<QLineEdit>("TextVurl")->palette();
        const QPalette user = QtAppHarness::Child<QLineEdit>("TextUser")->palette();
        EXPECT_EQ(answer.color(group, QPalette::Base), theme.color(group, QPalette::Window)) << "the answer's look";
        EXPECT_EQ(answer.color(group, QPalette::Text), theme.color(group, QPalette::WindowText));
        EXPECT_EQ(user.color(group, QPalette::Base), theme.color(group, QPalette::Base)) << "the User field's look";
    }
    EXPECT_LE(button->sizeHint().height(), button->height());
    EXPECT_LE(button->sizeHint().width(), button->width());
    // One pixel is allowed for rounding: a button 290 wide at x 5 has its centre at 150, while a
    // window 301 wide has it at 150.5.
    EXPECT_NEAR(button->x() + button->width() / 2.0, window->width() / 2.0, 1.0) << "the button is centred";
    EXPECT_GE(kit::ContrastRatio(
                  button->palette().color(QPalette::ButtonText), button->palette().color(QPalette::Button)),
        kit::kReadableContrast);
    // Both text roles must be readable on the bar, so the check holds whichever of the two a style
    // draws the titles with.
    for (QPalette::ColorRole text : { QPalette::WindowText, QPalette::ButtonText })
        EXPECT_GE(kit::ContrastRatio(bar->palette().color(text), bar->palette().color(QPalette::Window)),
            kit::kReadableContrast)
            << "the menu bar's titles";
    views.emplace_back("ButtonSayIt", button);

    // Takes each pair once by starting j after i; the six views make 15 pairs. geometry() is
    // relative to the parent, so these comparisons need the views, like the background, to be
    // direct children of the window.
    for (size_t i = 0; i < views.size(); ++i) {
        const QRect shown = views[i].second->geometry();
        EXPECT_TRUE(window->rect().contains(shown)) << views[i].first << " leaves the window";
        if (i > 0) {
            EXPECT_TRUE(background->geometry().contains(shown)) << views[i].first << " leaves the background";
        }
        for (size_t j = i + 1; j < views.size(); ++j)
            EXPECT_FALSE(shown.intersects(views[j].second->geometry()))
                << views[i].first << " overlaps " << views[j].first;
    }
    // The background is not among the views, so its place beside the bar is checked separately.
    EXPECT_FALSE(bar->geometry().intersects(background->geometry()));
}

TEST_P(QtLookTest, NothingIsCutHiddenOverlappingOrUnreadable)
{
    Run({}, [&] {
        QRect first;
        OnGui([&] {
            ExpectLaidOut();
            // The geometry without the window manager's frame, kept outside this lambda for the
            // comparison after the zoom.
            first = Window()->geometry();
            // At the program's place in pixels at any font, as far as the screen holds it
            // there with its frame.
            const QRect outer = Window()->frameGeometry();
            // Shrinks the screen's usable area by the frame's thickness on each side. What remains
            // is where the window's contents may lie with the whole frame still on the screen.
            const QRect area = Window()->screen()->availableGeometry().marginsRemoved(QMargins(first.left() - outer.left(),
                first.top() - outer.top(), outer.right() - first.right(), outer.bottom() - first.bottom()));
            // The wanted place is 200, pulled back if the far edge would leave the area.
            // QRect::right() is the last pixel inside, hence the + 1: with an area from 0 to 799
            // and a window 700 wide, x becomes 100. max() comes last, so a window larger than the
            // area starts at its left or top edge.
            const QPoint place(std::max(area.left(), std::min(200, area.right() + 1 - first.width())),
                std::max(area.top(), std::min(200, area.bottom() + 1 - first.height())));
            EXPECT_EQ(first.topLeft(), place) << "the screen is in pixels at any font";
        });
        // The zoom box restores the first frame at this font, not 300 by 151 pixels.
        OnGui([] { Window()->setWindowState(Qt::WindowMaximized); });
        // The zoom is answered after the state change has been handled, so the geometry is read in
        // a later turn of the GUI.
        Settle();
        OnGui([&] {
            EXPECT_EQ(Window()->geometry(), first);
            ExpectLaidOut();
        });
    });
}

TEST_P(QtLookTest, TheDefaultButtonShowsTheKeyboardFocus)
{
    Run({}, [&] {
        OnGui([] {
            auto* button = Child<QPushButton>("ButtonSayIt");
            ASSERT_NE(button, nullptr);
            // The test is about a default button, which a style may already draw with emphasis;
            // the focus has to be visible on top of that.
            ASSERT_TRUE(button->isDefault());
            ASSERT_EQ(Focused(), Child<QLineEdit>("TextUser"));
            // grab() renders the widget at once, so the pictures can be compared within one turn
            // of the GUI, without Settle().
            const QImage unfocused = button->grab().toImage();
            Key(Qt::Key_Tab);
            ASSERT_EQ(Focused(), button);
            EXPECT_NE(button->grab().toImage(), unfocused) << "focused, it looks as it did without the focus";
            // After Shift+Tab the focus is also set explicitly, so the last comparison does not
            // depend on where the key took it.
            Key(Qt::Key_Backtab, Qt::ShiftModifier);
            Child<QLineEdit>("TextUser")->setFocus();
            EXPECT_EQ(button->grab().toImage(), unfocused) << "the focus is shown after it has gone";
        });
    });
}

TEST_P(QtLookTest, TheLoadPanelGrowsWithTheFontAndShowsNamesWhole)
{
    // A long and a short name, both in empty files. The listing is expected to hold exactly these
    // two, so another file in the folder would fail the row count.
    WriteFile("conversation-partner.brn", "");
    WriteFile("big.brn", "");
    Run({}, [&] {
        OnGui([] { Key(Qt::Key_L, Qt::ControlModifier); });
        Settle();
        OnGui([] {
            kit::QtFilePanel* panel = Panel();
            ASSERT_NE(panel, nullptr);
            kit::QtFolderModel* listing = panel->Listing();
            // qWaitFor() keeps events running while it waits, for up to five seconds; the rows are
            // only counted once the listing has ended.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !listing->IsListing(); }, 5000));
            ASSERT_EQ(listing->rowCount(), 2);
            auto* details = panel->findChild<QTreeView*>("treeView");
            ASSERT_NE(details, nullptr);
            QCoreApplication::processEvents(); // the columns are fitted once the names are in

            // The window is 151 pixels high at the standard font, so its height now gives the
            // factor by which everything should have grown: 302 means 2.
            const double scale = double(Window()->height()) / 151.0;
            // The screen holds it with its frame, which the window's stands for.
            const int room = panel->screen()->availableGeometry().width()
                - (Window()->frameGeometry().width() - Window()->width());
            // The panel must reach 640 pixels times the scale or fill the room there is. At a
            // scale of 1.5 that is 960; with room for only 800, this check and the next together
            // demand exactly 800.
            EXPECT_GE(panel->width(), std::min(int(640 * scale), room))
                << "the panel keeps its standard size at a larger font";
            EXPECT_LE(panel->width(), room);
            for (int row = 0; row < listing->rowCount(); ++row) {
                const QModelIndex name = listing->index(row, kit::QtFolderModel::kName);
                SCOPED_TRACE(name.data().toString().toStdString());
                // The hint is the width the view itself asks for to show this name at the current
                // font. Section 0 is taken to be the kName column, so the two must stay in step.
                EXPECT_GE(details->header()->sectionSize(0), details->sizeHintForIndex(name).width())
                    << "the name is cut in a panel " << panel->width() << " wide";
            }
            QTest::keyClick(panel, Qt::Key_Escape);
        });
        Settle();
    });
}

TEST_P(QtLookTest, TheAlertsIconGrowsWithTheFont)
{
    Run({}, [&] {
        OnGui([] { Key(Qt::Key_Return); }); // no brain: the warning
        Settle();
        OnGui([] {
            ASSERT_NE(Alert(), nullptr);
            auto* icon = Alert()->findChild<QLabel*>("AlertIcon");
            ASSERT_NE(icon, nullptr);
            const double scale = double(Window()->height()) / 151.0;
            const int standard = Alert()->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, Alert());
            // The size is taken in device-independent pixels, so a high-density screen does not
            // count as growth. A standard icon of 32 at a scale of 1.5 must come out at 48, give
            // or take one.
            EXPECT_NEAR(icon->pixmap().deviceIndependentSize().height(), standard * scale, 1.0)
                << "the icon is not as much larger as the window";
            Key(Qt::Key_Escape);
        });
        Settle();
    });
}

// Six sizes, each under both palettes, so every test of this suite runs twelve times. The alias
// below gives the change test a suite name of its own, which keeps it out of these looks.
INSTANTIATE_TEST_SUITE_P(FontsAndPalettes, QtLookTest,
    ::testing::Values(Look { 8, false }, Look { 8, true }, Look { 9, false }, Look { 9, true },
        Look { 11, false }, Look { 11, true }, Look { 13, false }, Look { 13, true }, Look { 16, false },
        Look { 16, true }, Look { 20, false }, Look { 20, true }),
    LookName);

using QtLookChangeTest = QtLookTest;

TEST_P(QtLookChangeTest, AFontOrPaletteChangedWhileShownLaysTheWindowOutAgain)
{
    Run({}, [&] {
        QSize before;
        OnGui([&] {
            before = Window()->size();
            // Changes font and palette together while the window is shown: { 9, false } goes to 20
            // points dark, { 9, true } to 20 points light.
            Use(20, !GetParam().dark);
        });
        Settle();
        OnGui([&] {
            EXPECT_GT(Window()->width(), before.width());
            ExpectLaidOut();
        });
    });
}

// Starts well below 20 points, because the test expects the window to become wider; from 20 points
// it would have nothing to grow by.
INSTANTIATE_TEST_SUITE_P(
    FromTheStandardFont, QtLookChangeTest, ::testing::Values(Look { 9, false }, Look { 9, true }), LookName);

} // namespace
