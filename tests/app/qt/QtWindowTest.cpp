// The main window on the Qt display: the kit's state in the widgets, and what a person does
// to them coming back as the kit's events.

#include <QClipboard>
#include <QDropEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QUrl>
#include <QWindow>

#include "kit/display/DisplayInput.h"
#include "kit/interface/Button.h"
#include "kit/interface/Metrics.h"
#include "kit/qt/QtContrast.h"
#include "tests/app/qt/QtAppHarness.h"

namespace {

using QtWindowTest = QtAppHarness;

// Looks a widget up by its object name and gives its geometry in its parent's coordinates. An
// unknown name gives an empty rectangle, so a comparison with a real frame fails instead of
// crashing.
QRect Geometry(const char* name)
{
    QWidget* widget = QtAppHarness::Child<QWidget>(name);
    return widget ? widget->geometry() : QRect();
}

TEST_F(QtWindowTest, ShowsTheWindowAtTheFramesTheKitReports)
{
    Run({}, [&] {
        OnGui([&] {
            kit::QtWindow* window = Window();
            ASSERT_NE(window, nullptr);
            EXPECT_EQ(window->windowTitle(), "Vurl");
            // The geometry leaves out the window manager's frame. These numbers come back in the
            // zoom tests below, which expect exactly this rectangle again.
            EXPECT_EQ(window->geometry(), QRect(200, 200, 300, 151));
            EXPECT_EQ(window->minimumSize(), QSize(300, 151));
            EXPECT_EQ(window->maximumSize(), QSize(800, 600));
            EXPECT_FALSE(window->windowIcon().pixmap(32, 32).isNull()) << "the window has no icon";

            const int menuHeight = int(kit::kMenuBarHeight);
            struct Row {
                const char* name;
                QRect frame;
            };
            // The fields' frames are in primeView's coordinates, which starts below the bar.
            const int top = menuHeight + 1;
            // A text control becomes two widgets. Its frame runs from x 5 to 295 and is split at
            // the divider, 73: the label takes 5 to 78 and the field the other 290 - 73 = 217
            // pixels. Changing the divider or the frame in the program moves both rows.
            const Row rows[] = {
                { "MenuBar", QRect(0, 0, 300, menuHeight) },
                { "primeView", QRect(0, top, 300, 151 - top) },
                { "TextVurlLabel", QRect(5, top + 5, 73, int(kit::kTextControlHeight)) },
                { "TextVurl", QRect(78, top + 5, 290 - 73, int(kit::kTextControlHeight)) },
                { "TextUserLabel", QRect(5, top + 35, 73, int(kit::kTextControlHeight)) },
                { "TextUser", QRect(78, top + 35, 290 - 73, int(kit::kTextControlHeight)) },
                { "ButtonSayIt", QRect(5, top + 100, 290, int(kit::kButtonHeight)) },
            };
            for (const Row& row : rows) {
                SCOPED_TRACE(row.name);
                EXPECT_EQ(Geometry(row.name), row.frame);
            }

            EXPECT_EQ(Child<QLabel>("TextVurlLabel")->text(), "Computer: ");
            EXPECT_EQ(Child<QLabel>("TextUserLabel")->text(), "User: ");
            auto* button = Child<QPushButton>("ButtonSayIt");
            EXPECT_EQ(button->text(), "(Press Enter)");
            EXPECT_TRUE(button->isDefault());
            QWidget* background = Child<QWidget>("primeView");
            EXPECT_TRUE(background->autoFillBackground());
            EXPECT_EQ(background->palette().color(QPalette::Window), QColor(232, 232, 232));

            QMenuBar* bar = Child<QMenuBar>("MenuBar");
            ASSERT_EQ(bar->actions().size(), 1);
            EXPECT_EQ(bar->actions()[0]->text(), "&File");
            // Flattens the menu into strings of text and shortcut, with "-" for a separator, so
            // that one comparison covers the items, their order, their mnemonics and their keys.
            std::vector<std::string> items;
            for (QAction* action : bar->actions()[0]->menu()->actions())
                items.push_back(action->isSeparator()
                        ? "-"
                        : action->text().toStdString() + " " + action->shortcut().toString().toStdString());
            EXPECT_EQ(items,
                (std::vector<std::string> {
                    "&Load Brain Ctrl+L", "&About Vurl Ctrl+A", "-", "&Quit Ctrl+Q" }));

            // focusWidget() is the child that has the focus within this window, whether or not the
            // window is the active one.
            EXPECT_EQ(window->focusWidget(), Child<QLineEdit>("TextUser"));
        });
    });
}

TEST_F(QtWindowTest, TypedLineAndEnterShowTheAnswer)
{
    Run({ Greeter() }, [&] {
        EXPECT_EQ(OnGui([] { return Title(); }), "Vurl - Greeter");
        // One way of saying the typed line; all four must end in the same state.
        struct Row {
            const char* name;
            std::function<void()> press; // on the GUI thread, after typing
        };
        // Return and the keypad's Enter are different keys to Qt, so each has a row.
        const Row rows[] = {
            { "Enter in the User field", [] { Key(Qt::Key_Return); } },
            { "Enter on the keypad", [] { Key(Qt::Key_Enter, Qt::KeypadModifier); } },
            { "Enter with the focus on the button",
                [] {
                    // The focus moves only after the text was typed, so the line is in the User
                    // field while Enter goes to the button.
                    Child<QPushButton>("ButtonSayIt")->setFocus();
                    Key(Qt::Key_Return);
                } },
            { "a click on the button",
                [] { QTest::mouseClick(Child<QPushButton>("ButtonSayIt"), Qt::LeftButton); } },
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            // Every row expects the same answer. Without this the one left by the row before would
            // pass even if the row's own action did nothing.
            OnGui([] { Child<QLineEdit>("TextVurl")->clear(); });
            OnGui([] { Child<QLineEdit>("TextUser")->setFocus(); });
            Settle();
            OnGui([&] {
                // Typed in mixed case, and still expected to get the greeting.
                Type("HeLLo");
                row.press();
            });
            Settle();
            OnGui([] {
                EXPECT_EQ(Text("TextVurl"), "Hello to you.");
                EXPECT_EQ(Text("TextUser"), "");
                // After a click on the button or Enter on it, the focus has to be back in the User
                // field, ready for the next line.
                EXPECT_EQ(Window()->focusWidget(), Child<QLineEdit>("TextUser"));
            });
        }
    });
}

TEST_F(QtWindowTest, ComputerFieldIsReadOnlyButLegibleAndSelectable)
{
    Run({ Greeter() }, [&] {
        OnGui([] {
            Type("hello");
            Key(Qt::Key_Return);
        });
        Settle();
        OnGui([] {
            QLineEdit* computer = Child<QLineEdit>("TextVurl");
            QLineEdit* user = Child<QLineEdit>("TextUser");
            // Read-only and disabled are told apart: a read-only field still takes the focus and
            // lets its text be selected and copied, which the rest of this test relies on.
            EXPECT_TRUE(computer->isReadOnly());
            EXPECT_TRUE(computer->isEnabled()) << "a disabled field is greyed out";
            // The theme's read-only look: its window colours, unlike the field one types in.
            const QPalette theme = QApplication::palette(computer);
            EXPECT_EQ(computer->palette().color(QPalette::Base), theme.color(QPalette::Window));
            EXPECT_EQ(computer->palette().color(QPalette::Text), theme.color(QPalette::WindowText));
            EXPECT_EQ(user->palette().color(QPalette::Base), theme.color(QPalette::Base));
            computer->setFocus();
            computer->selectAll();
            EXPECT_EQ(computer->selectedText(), "Hello to you.");
            // Emptied first, so that the text found afterwards can only come from the copy.
            QApplication::clipboard()->clear();
            QTest::keyClick(computer, Qt::Key_C, Qt::ControlModifier);
            EXPECT_EQ(QApplication::clipboard()->text(), "Hello to you.") << "the answer can be copied";
        });
    });
}

// What a person types while the Computer field has the focus (after a click into it, to copy
// the answer) goes to the User field, which takes the focus first; nothing is lost.
TEST_F(QtWindowTest, TypingIntoTheComputerFieldGoesToTheUserField)
{
    // The rows are steps of one conversation, not independent cases: each starts from the text and
    // the answer the row before has left.
    struct Row {
        const char* name;
        std::function<void(QLineEdit*)> act;
        const char* userText; // afterwards
        const char* answer;
    };
    // The User field goes from empty to "hel", then with the pasted "lo" to "hello"; Enter sends
    // that and empties it, and "box?" starts the next line. The answer stays at the one given to
    // "first" until that Enter. Reordering the rows would break the expected values.
    const Row rows[] = {
        { "printable keys", [](QLineEdit* computer) { QTest::keyClicks(computer, "hel"); }, "hel", "Tell me more." },
        { "a paste", [](QLineEdit* computer) {
             QApplication::clipboard()->setText("lo");
             QTest::keyClick(computer, Qt::Key_V, Qt::ControlModifier);
         }, "hello", "Tell me more." },
        { "Enter answers the User field's line", [](QLineEdit* computer) { QTest::keyClick(computer, Qt::Key_Return); },
            "", "Hello to you." },
        { "then the next line", [](QLineEdit* computer) { QTest::keyClicks(computer, "box?"); }, "box?", "Hello to you." },
    };
    Run({ Greeter() }, [&] {
        OnGui([] {
            // Gives the Computer field an answer before the first row, the "Tell me more." that
            // the first two rows expect to find unchanged.
            Type("first");
            Key(Qt::Key_Return);
        });
        Settle();
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            OnGui([&] {
                QLineEdit* computer = Child<QLineEdit>("TextVurl");
                // Given the reason a click would have; with a Tab reason a QLineEdit would also
                // select its text.
                computer->setFocus(Qt::MouseFocusReason);
                ASSERT_EQ(Window()->focusWidget(), computer);
                row.act(computer);
                // Checked in the same turn of the GUI as the key, before Settle(), so the focus
                // has to move while the key is being handled and not with a later state from the
                // kit.
                EXPECT_EQ(Window()->focusWidget(), Child<QLineEdit>("TextUser"));
            });
            Settle();
            OnGui([&] {
                EXPECT_EQ(Text("TextUser"), row.userText);
                EXPECT_EQ(Text("TextVurl"), row.answer);
            });
        }
    });
}

TEST_F(QtWindowTest, LongLinesAndAnswersAreNotCut)
{
    // Past the 32767 characters a Qt line edit keeps by default.
    const QString word(40000, 'w');
    Run({ Greeter() }, [&] {
        OnGui([&] {
            // Inserted in one edit, as a paste would be, rather than as 40,000 key presses.
            Child<QLineEdit>("TextUser")->insert("nice " + word + " weather");
            Key(Qt::Key_Return);
        });
        Settle();
        OnGui([&] {
            // The line typed has 40,013 characters and the answer 40,029, so both fields have to
            // hold more than the default limit. The space at the start belongs to the expected
            // answer.
            EXPECT_EQ(Text("TextVurl"), (" You said " + word + " about the weather.").toStdString());
        });
    });
}

TEST_F(QtWindowTest, CtrlShortcutsReachTheMenuFromAnyFocusedView)
{
    // One shortcut pressed with the focus in one view. An empty alertTitle means that no alert may
    // open, and panel tells whether the load panel must.
    struct Row {
        const char* name;
        const char* focus; // the view that has the keyboard focus
        Qt::Key key;
        std::string alertTitle; // or empty
        bool panel;
    };
    const Row rows[] = {
        { "Ctrl+A in the User field is About, not select-all", "TextUser", Qt::Key_A, "AboutInfo", false },
        { "Ctrl+L in the User field loads a brain", "TextUser", Qt::Key_L, "", true },
        { "Ctrl+A in the Computer field is About, not select-all", "TextVurl", Qt::Key_A, "AboutInfo",
            false },
        { "Ctrl+L on the button loads a brain", "ButtonSayIt", Qt::Key_L, "", true },
    };
    Run({ Greeter() }, [&] {
        // Puts an answer into the Computer field first: in an empty field a select-all would leave
        // no trace to check for.
        OnGui([] {
            Type("hello");
            Key(Qt::Key_Return);
        });
        Settle();
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            OnGui([&] {
                // Typed while the User field has the focus, so that it holds text a select-all
                // could take; only then does the focus move to the row's view.
                Type("some text");
                Child<QWidget>(row.focus)->setFocus();
                ASSERT_EQ(Focused()->objectName(), row.focus);
                Key(row.key, Qt::ControlModifier);
            });
            Settle();
            OnGui([&] {
                auto* alert = Alert();
                EXPECT_EQ(alert ? alert->windowTitle().toStdString() : "", row.alertTitle);
                EXPECT_EQ(Panel() != nullptr, row.panel);
                // A line edit has a select-all of its own on Ctrl+A. No selection in either field
                // shows that the key went to the menu instead.
                EXPECT_FALSE(Child<QLineEdit>("TextUser")->hasSelectedText());
                EXPECT_FALSE(Child<QLineEdit>("TextVurl")->hasSelectedText());
                EXPECT_EQ(Text("TextVurl"), "Hello to you.");
                // Whatever has opened is closed again, and the field is emptied and focused,
                // because the next row's Type() goes to the focused view.
                if (alert)
                    Key(Qt::Key_Return);
                if (Panel())
                    Panel()->reject();
                Child<QLineEdit>("TextUser")->clear();
                Child<QLineEdit>("TextUser")->setFocus();
            });
            Settle();
            // Makes sure the next row does not take this row's alert or panel for its own.
            OnGui([] { EXPECT_TRUE(Alert() == nullptr && Panel() == nullptr); });
        }
    });
}

TEST_F(QtWindowTest, TabGoesFromTheUserFieldToTheButtonAndAltOpensTheMenu)
{
    Run({ Greeter() }, [&] {
        OnGui([] {
            ASSERT_EQ(Focused(), Child<QLineEdit>("TextUser"));
            Type("hello");
            // The focus moves while the key is handled, so it can be checked at once, without
            // Settle().
            Key(Qt::Key_Tab);
            EXPECT_EQ(Focused(), Child<QPushButton>("ButtonSayIt"));
        });
        Settle();
        OnGui([] { Key(Qt::Key_Return); }); // Enter on the button says the line
        Settle();
        OnGui([] {
            EXPECT_EQ(Text("TextVurl"), "Hello to you.");
            EXPECT_EQ(Focused(), Child<QLineEdit>("TextUser"));
            Key(Qt::Key_Backtab, Qt::ShiftModifier);
            EXPECT_EQ(Focused(), Child<QLineEdit>("TextVurl")) << "Shift+Tab goes back through the answer";
            // Shift+Tab left the focus in the Computer field; the next part has to start from the
            // User field.
            Child<QLineEdit>("TextUser")->setFocus();
        });
        Settle();

        OnGui([] {
            Type("hello");
            // Pressed in a field that holds "hello", so a letter that slipped through would show
            // up as "hellof".
            Key(Qt::Key_F, Qt::AltModifier);
        });
        Settle();
        OnGui([] {
            EXPECT_EQ(Text("TextUser"), "hello") << "Alt+F typed into the field";
            // The cast gives null both when no popup is open and when the popup is something other
            // than a menu.
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr) << "Alt+F opened no menu";
            EXPECT_EQ(menu->title(), "&File");
            // In the open menu an item's letter chooses it.
            QTest::keyClick(menu, Qt::Key_A);
        });
        Settle();
        OnGui([] {
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
            ASSERT_NE(Alert(), nullptr) << "A in the menu did not choose About Vurl";
            EXPECT_EQ(Alert()->windowTitle(), "AboutInfo");
            Key(Qt::Key_Return);
        });
        Settle();
    });
}

TEST_F(QtWindowTest, OneEscapeClosesTheMenuAndGivesTheKeysBack)
{
    Run({ Greeter() }, [&] {
        struct Row {
            const char* name;
            // The rows differ in the view the keys must come back to, so a menu bar that always
            // handed them to the User field would fail the second.
            const char* focused; // before Alt+F, and again once the menu has gone
        };
        const Row rows[] = { { "from the User field", "TextUser" }, { "from the button", "ButtonSayIt" } };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            OnGui([&] { Child<QWidget>(row.focused)->setFocus(); });
            Settle();
            OnGui([] { Key(Qt::Key_F, Qt::AltModifier); });
            Settle();
            OnGui([] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                ASSERT_NE(menu, nullptr) << "Alt+F opened no menu";
                // Exactly one Escape is sent. If it closed only the popup and left the menu bar in
                // its keyboard mode, the focus check below would fail and the next Enter could
                // open the menu again.
                QTest::keyClick(menu, Qt::Key_Escape);
            });
            Settle();
            OnGui([&] {
                EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
                EXPECT_EQ(Focused(), Child<QWidget>(row.focused)) << "the menu bar kept the keys";
                // Sends a whole line after the menu has gone, to show that the keys really arrive
                // and not only that the focus looks right.
                Child<QLineEdit>("TextUser")->setFocus();
                Type("hello");
                Key(Qt::Key_Return);
            });
            Settle();
            OnGui([] {
                EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "Enter opened the menu again";
                EXPECT_EQ(Text("TextVurl"), "Hello to you.");
                // Removes the answer so the next row cannot pass on this one's.
                Child<QLineEdit>("TextVurl")->clear();
            });
        }
    });
}

TEST_F(QtWindowTest, APersonasNameIsTitledAsItIs)
{
    // A brain's text and the title expected for the name given in it.
    struct Row {
        const char* name;
        const char* brain;
        const char* title; // as the window manager is given it
    };
    // Control characters are dropped one by one and not as sequences: of the escape, "[1m" stays,
    // since only its first byte is a control character. The tab goes without leaving a space,
    // which gives "Tabhere".
    const Row rows[] = {
        // Qt reads "[*]" in a title as the place of a modified mark and would drop it.
        { "a modified mark", "n>> Tom & Jerry [*]\nv>> 5\n\ns>> hi\nr>> Hi.\n<<<\n", "Vurl - Tom & Jerry [*]" },
        // A brain written on another system: its carriage return is drawn as nothing, not a box.
        { "a carriage return (a CRLF brain's)", "n>> Pebble\r\nv>> 5\n\ns>> hi\nr>> Hi.\n<<<\n", "Vurl - Pebble" },
        { "a tab and an escape", "n>> Tab\there\x1b[1m\nv>> 5\n\ns>> hi\nr>> Hi.\n<<<\n", "Vurl - Tabhere[1m" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // All rows write the same file name, so each run has to load its brain before the next row
        // overwrites it.
        const std::string brain = WriteFile("name.brn", row.brain);
        // Reads the title from the QWindow, which is what the platform receives. The widget's
        // windowTitle() would give back the text as set, before Qt handles "[*]".
        Run({ brain }, [&] { OnGui([&] { EXPECT_EQ(Window()->windowHandle()->title().toStdString(), row.title); }); });
    }
}

TEST_F(QtWindowTest, MenuItemsAreChosenInTheKit)
{
    Run({}, [&] {
        // Triggers the item with this label, compared without its mnemonic mark. A label that
        // matches nothing triggers nothing and reports nothing; the checks after the call have to
        // notice. Settling is optional, because after Quit there is no GUI loop left to wait for.
        auto choose = [&](const char* label, bool settle = true) {
            OnGui([&] {
                for (QAction* action : Child<QMenuBar>("MenuBar")->actions()[0]->menu()->actions())
                    if (action->text().remove('&') == label)
                        action->trigger();
            });
            if (settle)
                Settle();
        };
        choose("About Vurl");
        OnGui([] {
            ASSERT_NE(Alert(), nullptr);
            EXPECT_EQ(Alert()->windowTitle(), "AboutInfo");
            EXPECT_EQ(Alert()->Icon(), QMessageBox::Information);
            Key(Qt::Key_Return);
        });
        Settle();
        choose("Load Brain");
        OnGui([] {
            ASSERT_NE(Panel(), nullptr);
            Panel()->reject();
        });
        Settle();
        // Set before the item is chosen, so the harness already knows that this run ends by itself
        // when the application goes.
        quitting = true;
        choose("Quit", false); // the GUI's loop ends with the application
    });
    // Run() has returned by now, and the window must have gone with the application.
    EXPECT_EQ(Window(), nullptr);
}

TEST_F(QtWindowTest, CtrlQAndTheCloseBoxEndTheApplication)
{
    // Both ways out must have the same effect. Each ends its application, so each needs a run of
    // its own.
    const std::function<void()> ends[] = {
        [] { Key(Qt::Key_Q, Qt::ControlModifier); },
        [] { Window()->close(); },
    };
    for (const auto& end : ends) {
        // Tells the two apart by address, since a std::function cannot be compared with another.
        SCOPED_TRACE(&end == &ends[0] ? "Ctrl+Q" : "close box");
        Run({}, [&] {
            quitting = true;
            OnGui([&] { end(); });
        });
        EXPECT_EQ(Window(), nullptr);
        if (&end == &ends[0]) {
            // A second run needs its own application.
            delete be_app;
            // Back to its starting value, so that the second run begins like the first until it
            // sets the flag itself.
            quitting = false;
        }
    }
}

TEST_F(QtWindowTest, ResizingMovesTheViewsAndTheZoomBoxRestoresTheFrame)
{
    Run({}, [&] {
        // 100 pixels wider and 49 higher than the first frame, and at another place, so the zoom
        // below has both a size and a position to restore.
        OnGui([] { Window()->setGeometry(50, 60, 400, 200); });
        Settle();
        OnGui([] {
            const int top = int(kit::kMenuBarHeight) + 1;
            // The right edge was at 295 and follows the window's 100 extra pixels. QRect::right()
            // is the last pixel inside, hence the + 1.
            EXPECT_EQ(Geometry("TextUser").right() + 1, 395) << "the fields stretch sideways";
            EXPECT_EQ(Geometry("MenuBar").width(), 400);
            // The button keeps its width: half of the 100 extra pixels moves it from 5 to 55, and
            // all of the 49 extra in height push it down.
            EXPECT_EQ(Geometry("ButtonSayIt"), QRect(55, top + 100 + 49, 290, int(kit::kButtonHeight)))
                << "the button stays centred, at its distance from the bottom";
        });
        // Done twice, because the display has to clear the maximized state after the first zoom.
        // If the state stayed set, the second request would change nothing and the zoom box would
        // work only once.
        for (int notice = 0; notice < 2; ++notice) {
            SCOPED_TRACE(notice == 0 ? "maximized" : "maximized again");
            OnGui([] { Window()->setWindowState(Qt::WindowMaximized); });
            Settle();
            OnGui([] {
                EXPECT_EQ(Window()->geometry(), QRect(200, 200, 300, 151));
                EXPECT_FALSE(Window()->windowState() & Qt::WindowMaximized);
                // The views must follow the window back, and not only the window itself return to
                // its frame.
                EXPECT_EQ(Geometry("TextUser").right() + 1, 295);
            });
        }
    });
}

TEST_F(QtWindowTest, EachChangeTheProgramMakesReachesItsWidgets)
{
    // The window sets on a widget only what changed since it last placed it: every kind of
    // change must still get there, the ones made one after another included.
    struct Row {
        // Pairs a change made on the kit's side with a check on the Qt side. All rows share one
        // window and nothing is undone between them, so a row sees the changes of those before it.
        const char* name;
        std::function<void(BWindow&)> change; // in the kit, under the window's lock
        std::function<void()> check; // on the GUI thread
    };
    const int top = int(kit::kMenuBarHeight) + 1;
    // The cast is unchecked: the name must be that of a text control that exists in the window.
    auto control
        = [](BWindow& window, const char* name) { return static_cast<BTextControl*>(window.FindView(name)); };
    // Order counts where one row undoes another: the field is enabled again only after it was
    // disabled. A disabled text control is expected as a read-only line edit, while a disabled
    // button is expected as a disabled widget.
    const Row rows[] = {
        { "a field moved", [](BWindow& window) { window.FindView("TextUser")->MoveTo(15, 40); },
            [&] {
                // Moving the control moves both of its widgets: the label to x 15 and the field,
                // behind the divider, to 15 + 73 = 88.
                EXPECT_EQ(Geometry("TextUserLabel").topLeft(), QPoint(15, top + 40));
                EXPECT_EQ(Geometry("TextUser").topLeft(), QPoint(15 + 73, top + 40));
            } },
        { "a label changed", [&](BWindow& window) { control(window, "TextVurl")->SetLabel("Brain: "); },
            [] { EXPECT_EQ(Child<QLabel>("TextVurlLabel")->text(), "Brain: "); } },
        { "a divider moved", [&](BWindow& window) { control(window, "TextVurl")->SetDivider(100); },
            [&] {
                // With the divider at 100 the label becomes 100 wide and the field starts at 5 +
                // 100 = 105; the control's own frame stays where it was.
                EXPECT_EQ(Geometry("TextVurlLabel"), QRect(5, top + 5, 100, int(kit::kTextControlHeight)));
                EXPECT_EQ(Geometry("TextVurl").left(), 105);
            } },
        { "a field disabled", [&](BWindow& window) { control(window, "TextUser")->SetEnabled(false); },
            [] { EXPECT_TRUE(Child<QLineEdit>("TextUser")->isReadOnly()); } },
        { "the field enabled again", [&](BWindow& window) { control(window, "TextUser")->SetEnabled(true); },
            [] { EXPECT_FALSE(Child<QLineEdit>("TextUser")->isReadOnly()); } },
        { "the button disabled",
            [](BWindow& window) { static_cast<BButton*>(window.FindView("ButtonSayIt"))->SetEnabled(false); },
            [] { EXPECT_FALSE(Child<QPushButton>("ButtonSayIt")->isEnabled()); } },
        { "no default button", [](BWindow& window) { window.SetDefaultButton(nullptr); },
            [] { EXPECT_FALSE(Child<QPushButton>("ButtonSayIt")->isDefault()); } },
        { "the background's colour changed",
            [](BWindow& window) { window.FindView("primeView")->SetViewColor(20, 20, 20); },
            [] {
                // The colour is nearly black, so label text that kept its colour for the light
                // background would fail the contrast check below.
                EXPECT_EQ(Child<QWidget>("primeView")->palette().color(QPalette::Window), QColor(20, 20, 20));
                // The labels on it follow the colour behind them.
                EXPECT_GE(
                    kit::ContrastRatio(Child<QLabel>("TextUserLabel")->palette().color(QPalette::WindowText),
                        QColor(20, 20, 20)),
                    kit::kReadableContrast);
            } },
    };
    Run({}, [&] {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            // The program's window is taken as the first in the application's list.
            BWindow* window = be_app->WindowAt(0);
            ASSERT_TRUE(window->Lock());
            row.change(*window);
            // Released before Settle(), so that the lock is not held while the test waits for the
            // change to reach the display.
            window->Unlock();
            Settle();
            OnGui(row.check);
        }
    });
}

TEST_F(QtWindowTest, AWindowManagersLateResizeDoesNotUndoTheZoom)
{
    // A window manager that maximizes sends the new size after the state change: the display
    // may report it before it has shown the zoom's frame (the report then carries an older
    // frame serial) or only after (a late maximized size, or the window manager's restore of
    // the size before). Either way the zoom must win, in the kit's views as well as in the
    // window.
    struct Row {
        // One order in which the late size can arrive. Both orders must end at the same frame.
        const char* name;
        std::function<void()> maximize; // on the GUI thread
        bool zoomShownFirst; // the display shows the zoom's frame before the late size arrives
    };
    const Row rows[] = {
        { "the size arrives before the zoom's frame",
            [] {
                // The zoom is requested and the window resized within one turn of the GUI, so the
                // size is reported before the display can have shown the zoom's frame.
                kit::input::PressZoomBox(Window()->Id());
                Window()->resize(800, 600);
            },
            false },
        { "the maximized size arrives after the zoom's frame",
            [] { Window()->setWindowState(Qt::WindowMaximized); }, true },
    };
    Run({}, [&] {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            OnGui([&] { row.maximize(); });
            Settle();
            if (row.zoomShownFirst) {
                // Sent in a turn of its own after the first Settle(), when the zoom's frame is
                // already shown. 800 by 600 is the window's maximum size, so the request is not
                // cut down.
                OnGui([] { Window()->resize(800, 600); });
                Settle();
            }
            OnGui([] {
                EXPECT_EQ(Window()->geometry(), QRect(200, 200, 300, 151));
                // The widgets are placed from the kit's views, so these two checks would catch a
                // kit that had taken the late size while the window itself went back.
                EXPECT_EQ(Geometry("TextUser").right() + 1, 295);
                EXPECT_EQ(Geometry("ButtonSayIt"),
                    QRect(5, int(kit::kMenuBarHeight) + 1 + 100, 290, int(kit::kButtonHeight)));
            });
        }
    });
}

TEST_F(QtWindowTest, AFileDroppedAnywhereLoadsIt)
{
    Run({}, [&] {
        OnGui([] {
            EXPECT_TRUE(Window()->acceptDrops());
            // The fields leave drops to the window (Qt hands a drop to the nearest widget that takes it).
            EXPECT_FALSE(Child<QLineEdit>("TextUser")->acceptDrops());
            // A field that took drops would receive them in the window's place, and a file dropped
            // on it would end up as text.
            EXPECT_FALSE(Child<QLineEdit>("TextVurl")->acceptDrops());

            // Holds plain text that looks like a path, but no URLs, so only the kind of data can
            // decide here.
            QMimeData text;
            text.setText("/not/a/file/drop.brn");
            QDragEnterEvent enter(QPoint(150, 70), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(Window(), &enter);
            EXPECT_FALSE(enter.isAccepted()) << "a text drop is not taken";
            // The drop is sent although the drag was refused, to show that it loads nothing even
            // if it comes; the title must stay without a persona's name.
            QDropEvent drop(QPointF(150, 70), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(Window(), &drop);
        });
        Settle();
        OnGui([] { EXPECT_EQ(Title(), "Vurl"); });
        OnGui([] {
            // The event does not own this data, and it goes away at the end of the lambda.
            // sendEvent() returns only after the window has handled the drop, so the window must
            // have taken the path by then.
            QMimeData files;
            files.setUrls({ QUrl::fromLocalFile(QString::fromStdString(Greeter())) });
            QDragEnterEvent enter(QPoint(150, 70), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(Window(), &enter);
            EXPECT_TRUE(enter.isAccepted());
            QDropEvent drop(QPointF(150, 70), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(Window(), &drop);
        });
        Settle();
        // Loading goes through the kit, so the new title is looked for only after Settle().
        OnGui([] { EXPECT_EQ(Title(), "Vurl - Greeter"); });
    });
}

// A file whose name is not UTF-8 loads from a drop as it does from the command line: its bytes
// come through the drop's percent-encoding, which the URL's string would have replaced.
TEST_F(QtWindowTest, AFileNamedInAnotherEncodingLoadsFromADrop)
{
    // The literal is split after \xe9 because the following "e" is a hexadecimal digit too and
    // would be read as part of the escape. The single byte 0xE9 followed by a letter is not valid
    // UTF-8.
    const std::string brain = WriteFile("gr\xe9" "eter.brn", "n>> Latin\nv>> 5\n\ns>> hi\nr>> Hi.\n<<<\n");
    Run({}, [&] {
        OnGui([&] {
            QMimeData files;
            // Encodes the bytes as they are and keeps the slashes, so the name ends in
            // "gr%E9eter.brn". Passing it through a QString first would lose the byte.
            const QByteArray encoded = QByteArray(brain.c_str()).toPercentEncoding("/");
            files.setData(QStringLiteral("text/uri-list"), "file://" + encoded + "\r\n");
            QDragEnterEvent enter(QPoint(150, 70), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(Window(), &enter);
            EXPECT_TRUE(enter.isAccepted());
            QDropEvent drop(QPointF(150, 70), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(Window(), &drop);
        });
        Settle();
        // Only this brain names its persona "Latin", so the title proves that the file was found
        // under its exact bytes.
        OnGui([] { EXPECT_EQ(Title(), "Vurl - Latin"); });
    });
}

} // namespace
