// The kit's file panel on the Qt display, opened by a session of the kit's own over the
// fixture window: what it sends back.

#include <QAbstractItemView>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kit/messaging/Looper.h"
#include "kit/messaging/Messenger.h"
#include "kit/storage/Entry.h"
#include "kit/storage/PanelSession.h"
#include "tests/kit/qt/QtHarness.h"

namespace {

using QtPanelTest = QtHarness;

// Records the files a panel sends.
class ChoiceTarget : public BLooper {
public:
    // The loop must have ended before the members are destroyed, since MessageReceived locks the
    // mutex and appends to the paths.
    ~ChoiceTarget() override
    {
        Quit();
        WaitForLoop();
    }
    // One message can carry several files. The index runs until FindRef finds no more, so a
    // message without refs adds nothing.
    void MessageReceived(BMessage* message) override
    {
        std::scoped_lock guard(mutex);
        entry_ref ref;
        for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; ++i)
            paths.push_back(ref.Path());
    }
    // Returns a copy made under the lock, because the test's script reads while the looper may
    // still be appending.
    std::vector<std::string> Paths()
    {
        std::scoped_lock guard(mutex);
        return paths;
    }

private:
    std::mutex mutex;
    std::vector<std::string> paths;
};

TEST_F(QtPanelTest, ASessionThatAllowsSeveralFilesGetsEveryOneSelected)
{
    WriteFile("a.brn", "");
    // The byte E9 alone is not valid UTF-8, so this name can be shown only with a replacement
    // character, yet must come back with its own byte.
    WriteFile("b \xe9.brn", "");
    WriteFile("c.brn", "");
    ChoiceTarget target;
    target.Run();
    RunFixture([&] {
        const bool multipleSelection = true;
        auto session
            = std::make_shared<kit::PanelSession>(BMessenger(&target), nullptr, multipleSelection, folder, nullptr);
        session->Show();
        Settle();
        OnGui([&] {
            kit::QtFilePanel* panel = Panel();
            ASSERT_NE(panel, nullptr);
            ASSERT_TRUE(WaitForListing(panel));
            auto* list = panel->findChild<QTreeView*>("treeView");
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
            // The first two, as Shift+Down selects them from the first.
            list->setFocus();
            list->setCurrentIndex(panel->Listing()->index(0, 0));
            QTest::keyClick(list, Qt::Key_Down, Qt::ShiftModifier);
            auto* name = panel->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            // Several names stand quoted in the field, the undecodable byte as U+FFFD.
            EXPECT_EQ(name->text().toStdString(), "\"a.brn\" \"b \xef\xbf\xbd.brn\"");
            Key(Qt::Key_Return);
        });
        Settle();
        OnGui([] { EXPECT_EQ(Panel(), nullptr); });
        // The paths sent are expected with symbolic links resolved, so the folder is resolved too.
        const std::string canonical = std::filesystem::canonical(folder).string();
        // The target handles its message on its own loop; this waits up to 100 * 20 ms, two
        // seconds, for both files.
        for (int wait = 0; wait < 100 && target.Paths().size() < 2; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(target.Paths(), (std::vector<std::string> { canonical + "/a.brn", canonical + "/b \xe9.brn" }));
    });
}

} // namespace
