// The file panel's listing, folders and choice, and the type rule it lists by.

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/xattr.h>

#include "kit/storage/FilePanel.h"
#include "kit/storage/MimeType.h"
#include "tests/kit/KitFixture.h"

namespace {

// Builds small folders on disk, then checks the type given to each entry, what a file panel lists
// and which refs it sends. A choice goes from the panel's session through a BMessenger to Target,
// whose loop stores the refs as paths for the test to read after Settle. Folder removes its
// directory when it goes out of scope, so the tests declare it first and it outlives the target
// and the panel.
class Folder {
public:
    Folder()
    {
        char pattern[] = "/tmp/vurl-kit-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~Folder()
    {
        std::error_code ignored;
        // The form with an error code reports failure without throwing, as an exception leaving a
        // destructor would end the program.
        std::filesystem::remove_all(path, ignored);
    }
    std::string Add(const std::string& name, const std::string& contents = "x")
    {
        // The stream is a temporary, so the contents are written and the file is closed before the
        // path is returned.
        std::ofstream(path + "/" + name) << contents;
        return path + "/" + name;
    }
    std::string path;
};

// Stores the type by its length, with no terminating null. The result is false where the attribute
// cannot be set, which lets the caller skip its checks instead of failing them.
bool SetType(const std::string& path, const std::string& type)
{
    return setxattr(path.c_str(), "user.mime_type", type.data(), type.size(), 0) == 0;
}

// Lists entries whose name starts with "keep", and records the types it was asked about.
class KeepFilter : public BRefFilter {
public:
    // The vector stays the test's own and must outlive the filter.
    explicit KeepFilter(std::vector<std::string>* types)
        : types(types)
    {
    }
    bool Filter(const entry_ref* ref, BNode*, struct stat*, const char* mimeType) override
    {
        // Recorded before the verdict, so refused entries show up in the list too.
        types->push_back(std::string(ref->name) + "=" + mimeType);
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        return std::string(ref->name).rfind("keep", 0) == 0;
    }
    std::vector<std::string>* types;
};

// Keeps the code and paths of the latest message only. The destructor ends the loop while the
// members its thread writes to still exist.
class Target : public BLooper {
public:
    ~Target() override
    {
        Quit();
        WaitForLoop();
    }
    void MessageReceived(BMessage* message) override
    {
        std::scoped_lock guard(mutex);
        what = message->what;
        paths.clear();
        entry_ref ref;
        // Values under one name are numbered from 0 without gaps, so the first failed find ends
        // the list; a message without refs leaves `paths` empty.
        for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; ++i)
            paths.push_back(ref.Path());
    }
    std::mutex mutex;
    uint32 what = 0;
    std::vector<std::string> paths;
};

TEST_F(KitTest, TypeOfAnEntry)
{
    Folder folder;
    std::filesystem::create_directory(folder.path + "/sub");
    const std::string plain = folder.Add("plain.brn");
    const std::string typed = folder.Add("typed.txt");
    const std::string garbled = folder.Add("garbled.txt");
    const bool attributes
        = SetType(typed, "text/x-vnd.Dwex-vurlbrain") && SetType(garbled, std::string("\x01\xff", 2));

    EXPECT_EQ(kit::MimeTypeOf(folder.path + "/sub"), kit::kDirectoryType);
    EXPECT_EQ(kit::MimeTypeOf(plain), kit::kUnknownType) << "the headless display knows no types by name";
    EXPECT_EQ(kit::MimeTypeOf(folder.path + "/missing"), kit::kUnknownType);
    // The checks above need no attributes and have already run; only the two below are skipped.
    if (!attributes)
        GTEST_SKIP() << "this file system keeps no user attributes";
    EXPECT_EQ(kit::MimeTypeOf(typed), "text/x-vnd.Dwex-vurlbrain");
    EXPECT_EQ(kit::MimeTypeOf(garbled), kit::kUnknownType) << "an attribute that is no type is not used";
}

TEST_F(KitTest, PanelListsThroughItsFilterAndSendsTheChoice)
{
    Folder folder;
    std::filesystem::create_directory(folder.path + "/keep-folder");
    folder.Add("keep-b.txt");
    folder.Add("keep-a.txt");
    folder.Add("drop.txt");
    std::vector<std::string> asked;
    Target target;
    target.Run();
    BMessenger messenger(&target);
    entry_ref start(folder.path);
    // The `false` allows a single selection; the next test passes true.
    BFilePanel panel(B_OPEN_PANEL, &messenger, &start, 0, false, nullptr, new KeepFilter(&asked));

    std::shared_ptr<kit::PanelSession> session = panel.Session();
    EXPECT_EQ(session->Directory(), folder.path);
    std::vector<std::string> names;
    for (const kit::PanelEntry& entry : session->List())
        names.push_back(entry.name + (entry.folder ? "/" : ""));
    // The folder comes first and the files follow by name, although keep-b.txt was made before
    // keep-a.txt. The filter refused drop.txt.
    EXPECT_EQ(names, (std::vector<std::string> { "keep-folder/", "keep-a.txt", "keep-b.txt" }));
    // Sorting makes the check independent of the order in which the filter was asked: "drop.txt"
    // comes before every "keep" name, and "keep-folder" after "keep-a.txt" and "keep-b.txt".
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked.front(), "drop.txt=application/octet-stream");
    EXPECT_EQ(asked.back(), "keep-folder=application/x-vnd.Be-directory");

    // A file is no folder to list, so the call is refused and the session stays where it was.
    EXPECT_FALSE(session->SetDirectory(folder.path + "/keep-a.txt"));
    EXPECT_EQ(session->Directory(), folder.path);

    session->Choose({ "keep-a.txt" });
    Settle();
    EXPECT_EQ(target.paths, std::vector<std::string> {}) << "a hidden panel chooses nothing";

    panel.Show();
    EXPECT_EQ(display.Panel(), session);
    session->Choose({ "keep-a.txt", "keep-b.txt" });
    Settle();
    EXPECT_EQ(display.Panel(), nullptr) << "the panel hides once a file is chosen";
    // Declared after the target, so the mutex is released before Target's destructor waits for a
    // loop that could need it.
    std::scoped_lock guard(target.mutex);
    EXPECT_EQ(target.what, uint32(B_REFS_RECEIVED));
    EXPECT_EQ(target.paths, std::vector<std::string> { folder.path + "/keep-a.txt" }) << "one selection only";
}

TEST_F(KitTest, PanelWithMultipleSelectionSendsEveryChoice)
{
    Folder folder;
    const std::string a = folder.Add("a"), b = folder.Add("b");
    Target target;
    target.Run();
    BMessenger messenger(&target);
    BFilePanel panel(B_OPEN_PANEL, &messenger, nullptr, 0, true);
    // With no starting folder given, the panel opens in the process's current directory.
    EXPECT_EQ(panel.Session()->Directory(), std::filesystem::current_path().string());
    panel.Show();
    // These are full paths into a folder other than the panel's own, and they must arrive
    // unchanged and in this order.
    panel.Session()->Choose({ a, b });
    Settle();
    std::scoped_lock guard(target.mutex);
    EXPECT_EQ(target.paths, (std::vector<std::string> { a, b }));
}

} // namespace
