// The letters a menu's titles and items are underlined at, for Alt and the menu's keys.

#include <QString>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "kit/qt/QtMnemonics.h"

namespace {

TEST(QtMnemonicsTest, EachLabelGetsAFreeLetterAndKeepsItsAmpersands)
{
    struct Row {
        const char* label;
        const char* taken; // by the labels before it
        const char* shown; // as Qt is given it
    };
    const Row rows[] = {
        { "File", "", "&File" },
        { "R&D", "", "&R&&D" },
        { "Tom & Jerry", "t", "Tom && &Jerry" },
        { "Load Brain", "l", "Load &Brain" }, // a word's first letter before any other
        { "Load", "l", "L&oad" },
        { "About Vurl", "av", "A&bout Vurl" },
        { "Über", "", "&Über" },
        { "AB", "ab", "AB" }, // every letter taken
        { "& - &", "", "&& - &&" },
        { "", "", "" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        QString taken = row.taken;
        EXPECT_EQ(kit::WithMnemonic(row.label, taken).toStdString(), row.shown);
    }
    QString taken;
    const std::vector<std::string> items = { "Quit", "quiet", "Question" };
    std::vector<std::string> shown;
    for (const std::string& item : items)
        shown.push_back(kit::WithMnemonic(item, taken).toStdString());
    EXPECT_EQ(shown, (std::vector<std::string> { "&Quit", "q&uiet", "Qu&estion" }))
        << "letters taken stay taken";
    EXPECT_EQ(kit::Literal("Save & Go").toStdString(), "Save && Go");
}

} // namespace
