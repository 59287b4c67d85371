// Which entries the open panel lists: brain files by name or by type, and folders.

#include <sys/xattr.h>

#include "app/VurlRefFilter.h"
#include "tests/app/AppHarness.h"

namespace {

// The filter is called directly, with no window or panel. The rows pin down its rule: a name
// passes when ".brn" stands anywhere in it, in lower case, so "old.brnx" passes as text/plain
// while "PERSONA.BRN" and "brn" do not. Otherwise the type decides, and its letter case counts as
// well.
TEST(VurlRefFilter, DecidesByNameThenByType)
{
    struct Row {
        const char* name;
        const char* type;
        bool listed;
    };
    const Row rows[] = {
        { "persona.brn", "application/octet-stream", true },
        { "persona.brn.bak", "text/plain", true },
        { "old.brnx", "text/plain", true },
        { "PERSONA.BRN", "text/plain", false },
        { "anything", "text/x-vnd.Dwex-vurlbrain", true },
        { "anything", "TEXT/X-VND.DWEX-VURLBRAIN", false },
        { "Documents", "application/x-vnd.Be-directory", true },
        { "link", "application/x-vnd.Be-symlink", false },
        { "", "text/x-vnd.Dwex-vurlbrain", true },
        { "", "text/plain", false },
        { "brn", "text/plain", false },
    };
    VurlRefFilter filter;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " / " + row.type);
        // The path serves to build the reference; the row's name then takes the place of "x"
        // before the filter sees it.
        entry_ref ref("/tmp/x");
        ref.name = const_cast<char*>(row.name);
        EXPECT_EQ(filter.Filter(&ref, nullptr, nullptr, row.type), row.listed);
    }
}

TEST_F(AppHarness, PanelListsOnlyBrainsAndFolders)
{
    std::filesystem::create_directory(folder + "/sub");
    for (const char* name : { "persona.brn", "persona.brn.bak", "old.brnx", "PERSONA.BRN", "plain.txt" })
        WriteFile(name, "n>> X\n");
    const std::string typed = WriteFile("typed.txt", "n>> Typed\nv>> 5\n");
    const char type[] = "text/x-vnd.Dwex-vurlbrain";
    // Not every file system takes user attributes, so the checks on typed.txt depend on this call
    // having worked. The size leaves out the terminating zero.
    const bool hasAttributes = setxattr(typed.c_str(), "user.mime_type", type, sizeof type - 1, 0) == 0;

    Start();
    display.PressShortcut('L');
    Settle();
    std::shared_ptr<kit::PanelSession> panel = display.Panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->SetDirectory(folder));
    std::vector<std::string> names;
    for (const kit::PanelEntry& entry : panel->List())
        names.push_back(entry.name);
    // The folder comes first, then the files by name; typed.txt sorts after them, so it can simply
    // be added at the end.
    std::vector<std::string> expected = { "sub", "old.brnx", "persona.brn", "persona.brn.bak" };
    if (hasAttributes)
        expected.push_back("typed.txt");
    EXPECT_EQ(names, expected);

    if (hasAttributes) {
        ASSERT_TRUE(display.ChooseFile("typed.txt"));
        Settle();
        EXPECT_EQ(Window().title, "Vurl - Typed");
    }
}

} // namespace
