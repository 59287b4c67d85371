// Vurl's alerts and load panel on the Qt display: what they show, and how their buttons,
// keys and choices come back to the kit.

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QListWidget>
#include <QMimeData>
#include <QTextEdit>
#include <QUrl>
#include <QTimer>
#include <QTreeView>
#include <cstdio>
#include <sys/xattr.h>

#include "tests/app/qt/QtAppHarness.h"

namespace {

using QtDialogTest = QtAppHarness;

// All rows run in one application with no brain loaded. Each types a line, checks the warning that
// comes up and answers it in its own way; then the panel must be there after Load and absent after
// Cancel. A row depends on the one before having cleaned up after itself.
TEST_F(QtDialogTest, NoBrainWarningAnswersWithTheButtonPressed)
{
    struct Row {
        const char* name;
        std::function<void(kit::QtAlertBox*)> answer;
        bool panelShown;
    };
    const Row rows[] = {
        { "Cancel", [](kit::QtAlertBox* box) { box->Buttons()[0]->click(); }, false },
        { "Escape presses Cancel", [](kit::QtAlertBox*) { Key(Qt::Key_Escape); }, false },
        { "Load", [](kit::QtAlertBox* box) { box->Buttons()[1]->click(); }, true },
        { "Enter presses Load, the last button", [](kit::QtAlertBox*) { Key(Qt::Key_Return); }, true },
    };
    Run({}, [&] {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            OnGui([] {
                Type("anyone there?");
                Key(Qt::Key_Return);
            });
            // Settling is left to the script, between the steps on the GUI thread, so that the key
            // press has been dealt with and its alert is up before the next step looks for it.
            Settle();
            OnGui([&] {
                kit::QtAlertBox* box = Alert();
                // A failed ASSERT returns from this lambda alone. It keeps the null box from being
                // used, but the script goes on with the steps after it.
                ASSERT_NE(box, nullptr);
                EXPECT_EQ(box->windowTitle(), "LoadWarning");
                EXPECT_EQ(box->Text(), "There is currently no brain loaded.");
                EXPECT_EQ(box->Icon(), QMessageBox::Warning);
                EXPECT_EQ(ButtonLabels(box), (std::vector<std::string> { "Cancel", "Load" }));
                EXPECT_EQ(box->windowModality(), Qt::WindowModal);
                // What a screen reader reads as the box appears.
                QAccessibleInterface* told = QAccessible::queryAccessibleInterface(box);
                ASSERT_NE(told, nullptr);
                EXPECT_EQ(told->role(), QAccessible::AlertMessage);
                EXPECT_EQ(told->text(QAccessible::Name), "LoadWarning");
                EXPECT_EQ(told->text(QAccessible::Description), "There is currently no brain loaded.");
                row.answer(box);
            });
            Settle();
            OnGui([&] {
                EXPECT_EQ(Alert(), nullptr);
                EXPECT_EQ(Panel() != nullptr, row.panelShown);
                EXPECT_EQ(Text("TextUser"), "anyone there?") << "the line is kept for when a brain is loaded";
                // Puts the window back as the row found it. A panel left open or a line left in
                // the field would spoil the next row, which types the same words and expects
                // exactly those.
                if (Panel())
                    Panel()->reject();
                Child<QLineEdit>("TextUser")->clear();
            });
            Settle();
        }
    });
}

// Each kind of alert Vurl shows, closed each way a person can: afterwards nothing waits and
// the window answers the next line.
TEST_F(QtDialogTest, EveryAlertClosesEveryWayAndTheWindowGoesOn)
{
    // One way to close an alert. It gets the box that is up at that moment and runs on the GUI
    // thread.
    struct Way {
        const char* name;
        std::function<void(kit::QtAlertBox*)> close;
    };
    const Way ways[] = {
        { "its button", [](kit::QtAlertBox* box) { box->Buttons()[0]->click(); } },
        { "Escape", [](kit::QtAlertBox*) { Key(Qt::Key_Escape); } },
        { "Escape after selecting the text", [](kit::QtAlertBox* box) {
             // The key is sent to the text view itself, with focus and a selection in it, because
             // a text widget sees its keys before the box around it does; Escape must still close
             // the alert.
             box->TextView()->setFocus();
             box->TextView()->selectAll();
             QTest::keyClick(box->TextView(), Qt::Key_Escape);
         } },
        // What the window manager's close request (the title bar's X, Alt+F4) arrives as.
        { "closed from outside", [](kit::QtAlertBox* box) { box->close(); } },
    };
    const std::string empty = WriteFile("empty.brn", "");
    // Imitates a file dragged from a file manager: the window is sent the drag's entry first and
    // then the drop, as Qt would do it. sendEvent returns once the event is handled, so the events
    // and the list of files can live on the stack. It touches widgets, so it is called inside
    // OnGui.
    auto drop = [](const std::string& path) {
        QMimeData files;
        files.setUrls({ QUrl::fromLocalFile(QString::fromStdString(path)) });
        QDragEnterEvent enter(QPoint(150, 70), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Window(), &enter);
        QDropEvent event(QPointF(150, 70), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Window(), &event);
    };
    // One kind of alert: how to bring it up, the title it must carry, and whether it needs the
    // window to be without a brain.
    struct Kind {
        const char* name;
        std::function<void()> raise;
        const char* title;
        bool withoutABrain;
    };
    // The warning needs no brain, so it goes first and the brain is loaded after its last
    // row; the report replaces the brain, which the check afterwards loads back.
    const Kind kinds[] = {
        { "the no-brain warning", [] { Key(Qt::Key_Return); }, "LoadWarning", true },
        { "the About box", [] { Key(Qt::Key_A, Qt::ControlModifier); }, "AboutInfo", false },
        { "a brain's box", [] { Type("box"), Key(Qt::Key_Return); }, "Vurl", false },
        { "an interpreter report", [&] { drop(empty); }, "Vurl", false },
    };
    Run({}, [&] {
        for (const Kind& kind : kinds) {
            for (const Way& way : ways) {
                SCOPED_TRACE(std::string(kind.name) + ", " + way.name);
                OnGui([&] { kind.raise(); });
                Settle();
                // An empty brain makes several reports, one after the other.
                int shown = 0;
                // Closes alerts until none is left, as one cause may raise several. The box is
                // looked up anew each round, since the one before has been closed.
                for (; OnGui([] { return Alert() != nullptr; }); ++shown) {
                    // Keeps an alert that will not close from looping for ever: five may be
                    // closed, and a sixth ends the script.
                    ASSERT_LT(shown, 5) << "the alert does not go";
                    OnGui([&] {
                        EXPECT_EQ(Alert()->windowTitle().toStdString(), kind.title);
                        way.close(Alert());
                    });
                    Settle();
                }
                EXPECT_GT(shown, 0) << "no alert came up";
                OnGui([&] {
                    EXPECT_EQ(Panel(), nullptr) << "a close answers the warning as Cancel";
                    EXPECT_EQ(Alert(), nullptr);
                });
                // The warning would not come up again once a brain is loaded, so its first three
                // ways skip the rest of the round. `way` is a reference into `ways`, which is why
                // comparing addresses finds the last one.
                if (kind.withoutABrain && &way != &ways[std::size(ways) - 1])
                    continue;
                OnGui([&] { drop(Greeter()); });
                Settle();

                // An answer to a new line shows that no thread is still waiting in the alert just
                // closed.
                OnGui([] {
                    Type("hello");
                    Key(Qt::Key_Return);
                });
                Settle();
                OnGui([] { EXPECT_EQ(Text("TextVurl"), "Hello to you.") << Title(); });
            }
        }
    });
}

// Helpers for tests that work inside the load panel. They touch widgets, so they are called from
// within OnGui and with a panel that is still open. A folder is read while the event loop runs, so
// a test has to wait for the listing to end before it compares what Listed returns.
class QtPanelTest : public QtAppHarness {
protected:
    // The entries in the order the panel shows them.
    static std::vector<std::string> Listed(kit::QtFilePanel* panel)
    {
        // Reads the model and not the view, so rows scrolled out of sight count too. The names are
        // the ones shown, in which bytes that are not UTF-8 have already been replaced.
        const kit::QtFolderModel* listing = panel->Listing();
        std::vector<std::string> names;
        for (int row = 0; row < listing->rowCount(); ++row)
            names.push_back(listing->index(row, kit::QtFolderModel::kName).data().toString().toStdString());
        return names;
    }
    static std::filesystem::path Folder(kit::QtFilePanel* panel) { return panel->Folder(); }
    // Types a name into the panel and presses Enter: a folder's name opens it, a file's chooses it.
    static void Enter(kit::QtFilePanel* panel, const char* name)
    {
        auto* edit = panel->findChild<QLineEdit*>("fileNameEdit");
        // ASSERT returns without a value, so a helper that uses it must return void. The caller is
        // not stopped by a failure here.
        ASSERT_NE(edit, nullptr);
        edit->setText(name);
        QTest::keyClick(edit, Qt::Key_Return);
    }
};

// The folder holds one entry for each case of the filter: two names with ".brn", a plain text
// file, a name in capitals, a file known by its type alone, two folders and a link whose target is
// never made. The panel is checked from its labels to its rows, and then a typed name loads a
// brain.
TEST_F(QtPanelTest, ListsWhatTheFilterAdmitsAndLoadsTheChoice)
{
    std::ifstream greeter(Greeter());
    // The extra parentheses around the first iterator keep the line from being read as the
    // declaration of a function.
    const std::string brain((std::istreambuf_iterator<char>(greeter)), std::istreambuf_iterator<char>());
    WriteFile("greeter.brn", brain);
    WriteFile("old.brnx", brain);
    WriteFile("notes.txt", "not a brain");
    WriteFile("PERSONA.BRN", brain);
    const std::string typed = WriteFile("typed", brain);
    const char type[] = "text/x-vnd.Dwex-vurlbrain";
    // A file system may refuse the attribute; "typed" is then just a file without ".brn" in its
    // name and is not expected in the list.
    const bool typedListed = ::setxattr(typed.c_str(), "user.mime_type", type, sizeof type - 1, 0) == 0;
    std::filesystem::create_directory(folder + "/sub");
    WriteFile("sub/inner.brn", brain);
    std::filesystem::create_directory(folder + "/zoo");
    std::filesystem::create_symlink(folder + "/gone.brn", folder + "/dangling.brn");

    Run({}, [&] {
        OnGui([] { Key(Qt::Key_L, Qt::ControlModifier); });
        Settle();
        OnGui([&] {
            kit::QtFilePanel* panel = Panel();
            ASSERT_NE(panel, nullptr);
            auto* list = panel->findChild<QTreeView*>("treeView");
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
            auto* types = panel->findChild<QComboBox*>("fileTypeCombo");
            ASSERT_NE(types, nullptr);
            EXPECT_EQ(types->currentText(), "Brains (.brn) and folders") << "the type box names what is listed";
            // What a screen reader says of each part, and the order Tab goes through them.
            std::vector<std::string> told;
            QWidget* first = panel->findChild<QWidget*>("lookInEdit");
            ASSERT_NE(first, nullptr);
            QWidget* part = first;
            // The focus chain is a ring, so the walk ends when it is back at the field it began
            // with. The limit of 20 names is a way out should the chain not lead back there.
            // Widgets that are hidden or that Tab passes over stay in the chain and are left out
            // here.
            do {
                QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(part);
                if (shown && part->isVisible() && part->focusPolicy() & Qt::TabFocus)
                    told.push_back(shown->text(QAccessible::Name).toStdString());
                part = part->nextInFocusChain();
            } while (part != first && told.size() < 20);
            // Qt names a box on Linux by its text, and its label by relation.
            EXPECT_EQ(told, (std::vector<std::string> { "Look in", "Parent Folder", "Places", "Files", "File name",
                                "Open", "Brains (.brn) and folders", "Cancel" }));
            EXPECT_EQ(Folder(panel), std::filesystem::canonical(folder));
            ASSERT_TRUE(WaitForListing(panel));
            // Folders first, then files, each by name; the dangling link's name holds ".brn".
            std::vector<std::string> expected { "sub", "zoo", "dangling.brn", "greeter.brn", "old.brnx" };
            if (typedListed)
                expected.push_back("typed");
            EXPECT_EQ(Listed(panel), expected) << "PERSONA.BRN and notes.txt are hidden";
            // Row 2 is the dangling link: rows 0 and 1 are the folders "sub" and "zoo".
            EXPECT_EQ(panel->Listing()->index(2, kit::QtFolderModel::kSize).data().toString(), "")
                << "a dangling link has no size";

            // Folders stay navigable.
            ASSERT_TRUE(panel->Open(folder + "/sub"));
            ASSERT_TRUE(WaitForListing(panel));
            EXPECT_EQ(Listed(panel), (std::vector<std::string> { "inner.brn" }));
            // Goes back up before the name is typed, because "greeter.brn" lies in this folder and
            // not in "sub".
            ASSERT_TRUE(panel->Open(folder));
            ASSERT_TRUE(WaitForListing(panel));
            auto* name = panel->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            name->setText("greeter.brn");
            QTest::keyClick(name, Qt::Key_Return);
        });
        Settle();
        OnGui([] {
            EXPECT_EQ(Panel(), nullptr);
            EXPECT_EQ(Title(), "Vurl - Greeter");
        });
    });
}

// File names on Linux are bytes and need not be valid UTF-8. The list can show such a name only
// with U+FFFD in place of the bad byte, and that text no longer names the file, so opening has to
// use the bytes kept beside it.
TEST_F(QtPanelTest, NamesThatAreNotUtf8AreListedAndOpenedByTheirBytes)
{
    // The literal is split because a hex escape takes in every hex digit that follows: without the
    // break, the "e" of "eter" would become part of \xe9.
    const std::string latin = "gr\xe9" "eter.brn", odd = "d\xff";
    WriteFile(latin, "n>> Latin\nv>> 5\n\ns>> hi\nr>> Hi.\n<<<\n");
    std::filesystem::create_directory(folder + "/" + odd);
    WriteFile(odd + "/inner.brn", "");
    const std::string replaced = "\xef\xbf\xbd"; // U+FFFD in UTF-8
    Run({}, [&] {
        OnGui([] { Key(Qt::Key_L, Qt::ControlModifier); });
        Settle();
        OnGui([&] {
            kit::QtFilePanel* panel = Panel();
            ASSERT_NE(panel, nullptr);
            ASSERT_TRUE(WaitForListing(panel));
            EXPECT_EQ(Listed(panel), (std::vector<std::string> { "d" + replaced, "gr" + replaced + "eter.brn" }));
            // The folder opens by its bytes, from the keyboard, and Backspace goes back up.
            auto* list = panel->findChild<QTreeView*>("treeView");
            ASSERT_NE(list, nullptr);
            list->setFocus();
            list->setCurrentIndex(panel->Listing()->index(0, 0));
            Key(Qt::Key_Return);
            // The path compared holds the real byte 0xff, so a folder opened by its shown name
            // would not match.
            EXPECT_EQ(Folder(panel), std::filesystem::canonical(folder) / odd);
            ASSERT_TRUE(WaitForListing(panel));
            EXPECT_EQ(Listed(panel), (std::vector<std::string> { "inner.brn" }));
            Key(Qt::Key_Backspace);
            EXPECT_EQ(Folder(panel), std::filesystem::canonical(folder));
            ASSERT_TRUE(WaitForListing(panel));
            // The file chosen in the list loads by its bytes, not by the name the field shows.
            list->setCurrentIndex(panel->Listing()->index(1, 0));
            auto* name = panel->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            // The field shows the replaced name, and no file is called that. The title "Vurl -
            // Latin" at the end therefore proves that the file was reached by its bytes.
            EXPECT_EQ(name->text().toStdString(), "gr" + replaced + "eter.brn");
            // The focus is still in the list; it moves to the field so that Enter is pressed
            // there.
            name->setFocus();
            Key(Qt::Key_Return);
        });
        Settle();
        OnGui([] {
            EXPECT_EQ(Panel(), nullptr);
            EXPECT_EQ(Title(), "Vurl - Latin");
        });
    });
}

// 20000 brains and 5000 other files make the reading last long enough to watch. A timer counts how
// often the event loop turns meanwhile and how often rows are already there; the finished list
// must then be complete and in order.
TEST_F(QtPanelTest, ALargeFolderIsListedWhileTheWindowGoesOnAnswering)
{
    // Brains and other files, made in an order the list does not keep.
    const std::string large = folder + "/large";
    std::filesystem::create_directory(large);
    constexpr int kBrains = 20000;
    std::vector<std::string> expected;
    for (int i = kBrains - 1; i >= 0; --i) {
        char brain[32], notes[32];
        // Five digits with leading zeros make the order by name the same as the order by number.
        std::snprintf(brain, sizeof brain, "brain-%05d.brn", i);
        std::snprintf(notes, sizeof notes, "notes-%05d.txt", i);
        std::ofstream(large + "/" + brain).put('\n');
        // Every fourth number also gets a file the filter has to leave out; it is not added to the
        // expected names.
        if (i % 4 == 0)
            std::ofstream(large + "/" + notes).put('\n');
        expected.push_back(brain);
    }
    std::sort(expected.begin(), expected.end());
    Run({}, [&] {
        OnGui([] { Key(Qt::Key_L, Qt::ControlModifier); });
        Settle();
        OnGui([&] {
            kit::QtFilePanel* panel = Panel();
            ASSERT_NE(panel, nullptr);
            // The listing of the first folder has to end before the timer starts, or its ticks
            // would be counted for the large one.
            ASSERT_TRUE(WaitForListing(panel));
            // A timer that ticks only when the event loop turns, and what each tick found.
            int ticksWhileListing = 0, ticksWithRowsWhileListing = 0;
            // Declared after the counters its handler writes to, so it is destroyed before them.
            QTimer ticker;
            QObject::connect(&ticker, &QTimer::timeout, [&] {
                if (!panel->Listing()->IsListing())
                    return;
                ++ticksWhileListing;
                if (panel->Listing()->rowCount() > 0)
                    ++ticksWithRowsWhileListing;
            });
            // An interval of 0 makes it fire each time the event loop has nothing else to handle.
            ticker.start(0);
            ASSERT_TRUE(panel->Open(large));
            // qWaitFor runs the event loop while it waits, and that is what lets the timer tick.
            // Had Open read the whole folder before returning, the listing would be over by now
            // and both counts would be 0.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->Listing()->IsListing(); }, 60000));
            EXPECT_GT(ticksWhileListing, 1) << "the event loop stood still while the folder was read";
            EXPECT_GT(ticksWithRowsWhileListing, 0) << "no rows were shown before the whole folder was read";
            // Compared once the listing has ended: rows that came in parts must still make up one
            // sorted list.
            EXPECT_EQ(Listed(panel), expected);
            Key(Qt::Key_Escape);
        });
        Settle();
    });
}

// The second round shows that a cancelled panel leaves nothing behind that would keep the next one
// from opening. No brain was loaded, so the title stays the bare "Vurl".
TEST_F(QtPanelTest, CancelLeavesTheBrainAloneAndThePanelOpensAgain)
{
    Run({}, [&] {
        for (int time = 0; time < 2; ++time) {
            SCOPED_TRACE(time == 0 ? "first" : "again");
            OnGui([] { Key(Qt::Key_L, Qt::ControlModifier); });
            Settle();
            OnGui([] {
                ASSERT_NE(Panel(), nullptr);
                Key(Qt::Key_Escape);
            });
            Settle();
            OnGui([] {
                EXPECT_EQ(Panel(), nullptr);
                EXPECT_EQ(Title(), "Vurl");
            });
        }
    });
}

// The rows form a chain: each panel must open in the folder where the row before left off, so
// their order matters. The panels open in turn in the start folder, the start folder again,
// "outer" and "inner".
TEST_F(QtPanelTest, TheNextLoadBrainStartsWhereTheLastOneEnded)
{
    std::filesystem::create_directories(folder + "/outer/inner");
    std::filesystem::copy_file(Greeter(), folder + "/outer/inner/greeter.brn");
    // The panel gives its folder with links resolved, so the expected paths are built from the
    // canonical form too.
    const std::filesystem::path start = std::filesystem::canonical(folder);
    const std::filesystem::path outer = start / "outer", inner = outer / "inner";
    // How each panel ends, and the folder the next one opens in.
    struct Row {
        const char* name;
        std::function<void(kit::QtFilePanel*)> browse;
        std::filesystem::path next;
    };
    const Row rows[] = {
        { "cancelled in the start folder", [](kit::QtFilePanel*) { Key(Qt::Key_Escape); }, start },
        { "a folder opened, then cancelled", [](kit::QtFilePanel* panel) {
             Enter(panel, "outer");
             Key(Qt::Key_Escape);
         }, outer },
        { "moved by path, then cancelled", [&](kit::QtFilePanel* panel) {
             panel->Open(inner.string());
             Key(Qt::Key_Escape);
         }, inner },
        { "up a folder, then a brain chosen there", [](kit::QtFilePanel* panel) {
             // This panel opens in "inner", where the row before ended, so ".." leads to "outer",
             // and the relative path typed next is looked up from there.
             Enter(panel, "..");
             Enter(panel, "inner/greeter.brn");
         }, outer },
    };
    Run({}, [&] {
        std::filesystem::path expected = start;
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            OnGui([] { Key(Qt::Key_L, Qt::ControlModifier); });
            Settle();
            OnGui([&] {
                ASSERT_NE(Panel(), nullptr);
                EXPECT_EQ(Folder(Panel()), expected);
                row.browse(Panel());
            });
            Settle();
            OnGui([] { EXPECT_EQ(Panel(), nullptr); });
            expected = row.next;
        }
        OnGui([] { EXPECT_EQ(Title(), "Vurl - Greeter"); });
    });
}

// Qt's dialog would save its history and layout in ~/.config/QtProject.conf; Vurl writes nothing.
class QtFreshHomeTest : public QtPanelTest {
protected:
    // HOME has to point to the new folder before the base class sets up Qt, which may read it as
    // it starts. The XDG variables would take precedence over HOME, so they are unset and their
    // defaults fall inside the new folder.
    void SetUp() override
    {
        char pattern[] = "/tmp/vurl-home-XXXXXX";
        // mkdtemp writes the chosen name over the six X's, so the pattern has to be an array that
        // can be changed.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        home = pattern;
        for (const char* name : { "HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME" })
            if (const char* value = std::getenv(name))
                saved.emplace_back(name, value);
        for (const char* name : { "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME" })
            unsetenv(name);
        setenv("HOME", home.c_str(), 1);
        QtPanelTest::SetUp();
    }
    void TearDown() override
    {
        QtPanelTest::TearDown(); // the panels and Qt are gone: anything they would write is written
        std::vector<std::string> written;
        // Folders are reported as well as files, so even an empty settings folder would fail the
        // test.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(home))
            written.push_back(entry.path().string());
        EXPECT_EQ(written, std::vector<std::string> {}) << "files appeared in a fresh HOME";
        // Brings back the variables that had a value. The XDG ones that had none are not in the
        // list and stay unset.
        for (const auto& [name, value] : saved)
            setenv(name.c_str(), value.c_str(), 1);
        // With an error code, a failed removal does not throw out of the teardown.
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    }
    std::string home;
    // Names and values are kept as copies, because the pointer from getenv may not outlive a
    // change to the environment.
    std::vector<std::pair<std::string, std::string>> saved;
};

TEST_F(QtFreshHomeTest, ASessionWithThePanelWritesNothing)
{
    std::filesystem::create_directory(folder + "/sub");
    std::filesystem::copy_file(Greeter(), folder + "/sub/greeter.brn");
    Run({}, [&] {
        for (const char* choice : { "", "greeter.brn" }) {
            OnGui([] { Key(Qt::Key_L, Qt::ControlModifier); });
            Settle();
            OnGui([&] {
                ASSERT_NE(Panel(), nullptr);
                // The whole path is typed, so the panel has visited another folder before it
                // closes; folders visited are the kind of thing a dialog would want to remember.
                Enter(Panel(), (folder + "/sub").c_str());
                if (*choice)
                    Enter(Panel(), "greeter.brn");
                else
                    Key(Qt::Key_Escape);
            });
            Settle();
        }
        OnGui([] { EXPECT_EQ(Title(), "Vurl - Greeter"); });
    });
}

// The same program opens the panel twice, before and after the samples' folder is made, so an
// answer kept from the first time would fail the second. weakly_canonical is used because it also
// resolves a path whose last parts do not exist yet.
TEST_F(QtPanelTest, OffersTheInstalledSampleBrainsInTheSideBar)
{
    // Where an install puts the sample brains, seen from this program's folder.
    const std::string samples = std::filesystem::weakly_canonical(
        QCoreApplication::applicationDirPath().toStdString() + "/" VURL_BRAINS_FROM_BINDIR);
    Run({}, [&] {
        // Not installed, then installed: each panel looks when it opens.
        for (const bool installed : { false, true }) {
            SCOPED_TRACE(installed ? "installed" : "not installed");
            // Made between the two panels. The first round needs the folder to be absent, so the
            // end of the test has to remove it for the next run.
            if (installed)
                std::filesystem::create_directories(samples);
            OnGui([] { Key(Qt::Key_L, Qt::ControlModifier); });
            Settle();
            OnGui([&] {
                ASSERT_NE(Panel(), nullptr);
                // Named for what it holds, not by its folder ("brains"), and shown whole.
                QStringList names;
                auto* sideBar = Panel()->findChild<QListWidget*>("sidebar");
                ASSERT_NE(sideBar, nullptr);
                for (int row = 0; row < sideBar->count(); ++row) {
                    QListWidgetItem* item = sideBar->item(row);
                    names << item->text();
                    // The entry keeps its folder as bytes under UserRole, apart from the text
                    // shown, and they must name the install folder exactly.
                    if (item->text() == "Sample Brains") {
                        EXPECT_EQ(item->data(Qt::UserRole).toByteArray().toStdString(), samples);
                    }
                    EXPECT_LE(sideBar->sizeHintForIndex(sideBar->model()->index(row, 0)).width(),
                        sideBar->viewport()->width())
                        << item->text().toStdString() << " is cut";
                }
                EXPECT_EQ(names.contains("Sample Brains"), installed) << names.join(", ").toStdString();
                EXPECT_FALSE(names.contains("brains")) << names.join(", ").toStdString();
                Key(Qt::Key_Escape);
            });
            Settle();
        }
    });
    // Takes away the folders made for it, as far up as they are left empty.
    std::error_code ignored;
    // Climbs from the samples' folder to its parents. remove does not delete a folder that holds
    // something: it returns false, with the error put in `ignored` instead of thrown, and that
    // ends the loop.
    for (std::filesystem::path made = samples; std::filesystem::remove(made, ignored);)
        made = made.parent_path();
}

} // namespace
