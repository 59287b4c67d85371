/*
 * Checks that a ZBlooper keeps its own copies of the title and header it is given and releases
 * them when deleted through a base pointer. A small subclass supplies empty Show methods and
 * exposes both strings.
 */
#include "library/ZBlooper.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class FramedBlooper : public ZBlooper {
public:
    using ZBlooper::ZBlooper;
    void Show(const char*) override { }
    void Show(const char*, const char*) override { }
    std::string Title() const { return title; }
    std::string Header() const { return header; }
};

TEST(ZBlooper, KeepsCopiesOfTitleAndHeaderOfAnyLength)
{
    std::string title = "Vurl";
    std::string header(1000, 'H');
    ZBlooper* blooper = new FramedBlooper(title.c_str(), header.c_str());
    // Both sources change after construction; a blooper that had kept the pointers would now show
    // "Xurl".
    title[0] = 'X';
    header.clear();
    EXPECT_EQ(static_cast<FramedBlooper*>(blooper)->Title(), "Vurl");
    EXPECT_EQ(static_cast<FramedBlooper*>(blooper)->Header(), std::string(1000, 'H'));
    // Deleting through the interface releases both copies; LeakSanitizer checks it.
    delete blooper;
}

TEST(ZBlooper, ReleasesEmptyTitleAndHeader)
{
    ZBlooper* blooper = new FramedBlooper("", "");
    EXPECT_EQ(static_cast<FramedBlooper*>(blooper)->Title(), "");
    delete blooper;
}

} // namespace
