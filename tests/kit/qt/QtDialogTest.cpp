// Alerts and the open panel on the Qt display: what they show, and how their buttons, keys
// and choices come back to the kit.

#include <QFileSystemModel>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <sys/xattr.h>

#include "QtHarness.h"

namespace {

using QtDialogTest = QtHarness;

// Sends a line while no brain is loaded and answers the warning in four ways. Two rows click a
// button and two use the keyboard, so Escape and Enter are held to the same outcome as Cancel and
// Load.
TEST_F(QtDialogTest, NoBrainWarningAnswersWithTheButtonPressed)
{
    struct Row {
        const char* name;
        // Called inside OnGui, so it may touch the widgets directly.
        std::function<void(QMessageBox*)> answer;
        bool panelShown;
    };
    const Row rows[] = {
        { "Cancel", [](QMessageBox* box) { box->buttons()[0]->click(); }, false },
        { "Escape presses Cancel", [](QMessageBox*) { Key(Qt::Key_Escape); }, false },
        { "Load", [](QMessageBox* box) { box->buttons()[1]->click(); }, true },
        { "Enter presses Load, the last button", [](QMessageBox*) { Key(Qt::Key_Return); }, true },
    };
    Run({}, [&] {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            OnGui([] {
                Type("anyone there?");
                Key(Qt::Key_Return);
            });
            // The key press has to reach the kit's window and its warning has to come back to Qt,
            // so the box is looked for in a later OnGui call.
            Settle();
            OnGui([&] {
                QMessageBox* box = Alert();
                // A failed ASSERT returns from this lambda only; the script carries on with the
                // checks after it.
                ASSERT_NE(box, nullptr);
                EXPECT_EQ(box->windowTitle(), "LoadWarning");
                EXPECT_EQ(box->text(), "There is currently no brain loaded.");
                EXPECT_EQ(box->icon(), QMessageBox::Warning);
                // The order matters: the rows above press buttons by index, 0 for Cancel and 1 for
                // Load.
                EXPECT_EQ(ButtonLabels(box), (std::vector<std::string> { "Cancel", "Load" }));
                EXPECT_EQ(box->windowModality(), Qt::WindowModal);
                row.answer(box);
            });
            Settle();
            OnGui([&] {
                EXPECT_EQ(Alert(), nullptr);
                EXPECT_EQ(Panel() != nullptr, row.panelShown);
                EXPECT_EQ(Text("TextUser"), "anyone there?") << "the line is kept for when a brain is loaded";
                // A panel left open would still be there for the next row, where Cancel expects
                // none.
                if (Panel())
                    Panel()->reject();
                // The line was kept, so without this the next row would type a second "anyone
                // there?" after the first.
                Child<QLineEdit>("TextUser")->clear();
            });
            Settle();
        }
    });
}

TEST_F(QtDialogTest, AlertWithoutAnEscapeButtonIgnoresEscape)
{
    Run({}, [&] {
        // Control+A brings up the About box, whose single button is not tied to Escape.
        OnGui([] { Key(Qt::Key_A, Qt::ControlModifier); });
        Settle();
        OnGui([] { Key(Qt::Key_Escape); });
        Settle();
        OnGui([] {
            ASSERT_NE(Alert(), nullptr) << "the About box has no Escape button";
            EXPECT_EQ(ButtonLabels(Alert()), (std::vector<std::string> { "Okay" }));
            // indexOf gives -1 when the text is absent. The version is spelled out here, so a new
            // version number means changing this line as well.
            EXPECT_NE(Alert()->text().indexOf("Vurl Version: 2.1.0"), -1);
            Alert()->buttons()[0]->click();
        });
        Settle();
        OnGui([] { EXPECT_EQ(Alert(), nullptr); });
    });
}

TEST_F(QtDialogTest, AlertTheKitClosesGoesAway)
{
    // Becomes null by itself when the box is deleted. It lives outside the script because the last
    // check comes after Run has returned.
    QPointer<QMessageBox> box;
    Run({}, [&] {
        // The warning blocks only the window's thread, so the application can still quit.
        OnGui([] { Key(Qt::Key_Return); });
        Settle();
        box = OnGui([] { return QPointer<QMessageBox>(Alert()); });
        ASSERT_FALSE(box.isNull());
        // Quitting closes every alert that is up, unanswered.
        quitting = true;
        be_app->PostMessage(B_QUIT_REQUESTED);
    });
    // The box may have been deleted or just hidden; either counts as closed. The null test comes
    // first so that a deleted box is not asked.
    EXPECT_TRUE(box.isNull() || !box->isVisible());
}

class QtPanelTest : public QtHarness {
protected:
    // Waits (GUI thread) until the panel's file system model holds `count` entries of its folder.
    static bool WaitForListing(QFileDialog* panel, int count)
    {
        // Counts in the source model beneath the filter, so files the panel hides are included. A
        // caller passes the number of entries on disk, not the number it expects to see listed.
        auto* files = qobject_cast<QFileSystemModel*>(
            static_cast<QSortFilterProxyModel*>(panel->proxyModel())->sourceModel());
        const QModelIndex folder = files->index(panel->directory().absolutePath());
        // QFileSystemModel reads a folder in the background and delivers the entries through the
        // event loop. qWaitFor keeps that loop running, for up to five seconds; a plain sleep here
        // would hold the entries back.
        return QTest::qWaitFor([&] { return files->rowCount(folder) == count; }, 5000);
    }
    static std::vector<std::string> Listed(QFileDialog* panel)
    {
        auto* proxy = static_cast<QSortFilterProxyModel*>(panel->proxyModel());
        auto* files = qobject_cast<QFileSystemModel*>(proxy->sourceModel());
        // The folder's index belongs to the source model and must be mapped before the proxy can
        // use it. Rows counted under the mapped index are the ones that passed the filter.
        const QModelIndex folder = proxy->mapFromSource(files->index(panel->directory().absolutePath()));
        std::vector<std::string> names;
        for (int row = 0; row < proxy->rowCount(folder); ++row)
            names.push_back(proxy->index(row, 0, folder).data().toString().toStdString());
        // Sorted by bytes, so the comparison does not depend on the order the panel shows.
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(QtPanelTest, ListsWhatTheFilterAdmitsAndLoadsTheChoice)
{
    std::ifstream greeter(Greeter());
    // The extra parentheses round the first iterator keep the line from being parsed as a function
    // declaration.
    const std::string brain((std::istreambuf_iterator<char>(greeter)), std::istreambuf_iterator<char>());
    WriteFile("greeter.brn", brain);
    WriteFile("old.brnx", brain);
    WriteFile("notes.txt", "not a brain");
    WriteFile("PERSONA.BRN", brain);
    const std::string typed = WriteFile("typed", brain);
    const char type[] = "text/x-vnd.Dwex-vurlbrain";
    // The file has no extension, so its type attribute is what can get it listed. Some file
    // systems refuse user attributes; then the file is not expected in the list. The size leaves
    // out the string's closing zero.
    const bool typedListed = ::setxattr(typed.c_str(), "user.mime_type", type, sizeof type - 1, 0) == 0;
    std::filesystem::create_directory(folder + "/sub");
    WriteFile("sub/inner.brn", brain);

    Run({}, [&] {
        OnGui([] { Key(Qt::Key_L, Qt::ControlModifier); });
        Settle();
        OnGui([&] {
            QFileDialog* panel = Panel();
            ASSERT_NE(panel, nullptr);
            // The checks below reach into the dialog's models and name field, which a native
            // dialog would not offer.
            EXPECT_TRUE(panel->testOption(QFileDialog::DontUseNativeDialog));
            EXPECT_EQ(panel->fileMode(), QFileDialog::ExistingFile);
            // canonical resolves symbolic links in the test folder's path, so that both sides name
            // the same place.
            EXPECT_EQ(std::filesystem::path(panel->directory().absolutePath().toStdString()),
                std::filesystem::canonical(folder));
            // Five files and the folder "sub" make 6, the hidden ones included.
            ASSERT_TRUE(WaitForListing(panel, 6));
            std::vector<std::string> expected { "greeter.brn", "old.brnx", "sub" };
            if (typedListed)
                expected.push_back("typed");
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(Listed(panel), expected) << "PERSONA.BRN and notes.txt are hidden";

            // Folders stay navigable.
            panel->setDirectory(QString::fromStdString(folder + "/sub"));
            ASSERT_TRUE(WaitForListing(panel, 1));
            EXPECT_EQ(Listed(panel), (std::vector<std::string> { "inner.brn" }));
            panel->setDirectory(QString::fromStdString(folder));
            ASSERT_TRUE(WaitForListing(panel, 6));
            // This is the object name Qt gives the field inside its own dialog.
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

TEST_F(QtPanelTest, CancelLeavesTheBrainAloneAndThePanelOpensAgain)
{
    Run({}, [&] {
        // The second round shows that a cancelled panel leaves nothing behind that stops another
        // from opening.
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

TEST_F(QtPanelTest, OffersTheInstalledSampleBrainsInTheSideBar)
{
    // Where an install puts the sample brains, seen from this program's folder.
    const std::string samples = std::filesystem::weakly_canonical(
        QCoreApplication::applicationDirPath().toStdString() + "/" VURL_BRAINS_FROM_BINDIR);
    const QUrl place = QUrl::fromLocalFile(QString::fromStdString(samples));
    Run({}, [&] {
        // Not installed, then installed: each panel looks when it opens.
        for (const bool installed : { false, true }) {
            SCOPED_TRACE(installed ? "installed" : "not installed");
            if (installed)
                std::filesystem::create_directories(samples);
            OnGui([] { Key(Qt::Key_L, Qt::ControlModifier); });
            Settle();
            OnGui([&] {
                ASSERT_NE(Panel(), nullptr);
                EXPECT_EQ(Panel()->sidebarUrls().contains(place), installed);
                Key(Qt::Key_Escape);
            });
            Settle();
        }
    });
    // Every Qt program's dialogs share the saved side bar: Vurl's place stays out of it.
    QSettings saved(QSettings::UserScope, "QtProject");
    EXPECT_FALSE(saved.value("FileDialog/shortcuts").toStringList().contains(place.toString()));
    // Takes away the folders made for it, as far up as they are left empty.
    std::error_code ignored;
    // remove takes a folder only when it is empty. The loop climbs from the samples folder to its
    // parents and ends at the first one that still holds something; the error code keeps that from
    // throwing.
    for (std::filesystem::path made = samples; std::filesystem::remove(made, ignored);)
        made = made.parent_path();
}

} // namespace
