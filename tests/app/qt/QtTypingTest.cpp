// Typing on the Qt display as fast as a typing program does: every key reaches the brain in the
// line it was typed in, however the keys come in bursts between the kit's answers. Text put in
// the field through the accessibility interface, as on-screen keyboards and speech input do,
// is answered as if typed.

#include <QAccessible>
#include <QLineEdit>
#include <fstream>
#include <sstream>

#include "tests/app/qt/QtAppHarness.h"

namespace {

using QtTypingTest = QtAppHarness;

// Lines of a few random words, each naming its number, as an auto-typer or a scanner sends them.
std::vector<std::string> Lines(int count)
{
    std::vector<std::string> lines;
    unsigned seed = 7;
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
    for (int i = 0; i < count; ++i) {
        std::string word;
        for (unsigned n = 3 + next() % 7; n > 0; --n)
            word += char('a' + next() % 26);
        lines.push_back("l" + std::to_string(i) + " " + word + " x" + std::to_string(i));
    }
    return lines;
}

// A brain that writes the number of every line it is given, exactly, to `log`, and "wrong" for
// any other line; answering runs a command, so the brain is slower than the typing.
std::string EchoBrain(const std::vector<std::string>& lines, const std::string& log)
{
    std::ostringstream brain;
    brain << "n>> Echo\nv>> 5.1\n\n";
    for (size_t i = 0; i < lines.size(); ++i)
        brain << "s>> " << lines[i] << "\nr>> <sys> echo " << i << " >> " << log << "\n<<<\n\n";
    brain << "e>>\nr>> <sys> echo wrong >> " << log << "\n<<<\n";
    return brain.str();
}

TEST_F(QtTypingTest, EveryKeyReachesTheBrainInItsLineAtAnySpeed)
{
    struct Row {
        const char* name;
        size_t burst; // keys handled in one turn of the GUI, before the kit's states come in
    };
    const Row rows[] = {
        { "one key a turn", 1 },
        { "bursts of 7", 7 },
        { "bursts of 20", 20 },
        { "bursts of 97", 97 },
        { "everything at once", std::string::npos },
    };
    const std::vector<std::string> lines = Lines(60);
    std::string keys;
    for (const std::string& line : lines)
        keys += line + "\n";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string log = folder + "/answered-" + std::to_string(row.burst);
        Run({ WriteFile("echo.brn", EchoBrain(lines, log)) }, [&] {
            for (size_t at = 0; at < keys.size(); at += row.burst)
                OnGui([&] {
                    for (const char key : keys.substr(at, row.burst))
                        if (key == '\n')
                            QTest::keyClick(Focused(), Qt::Key_Return);
                        else
                            QTest::keyClick(Focused(), key);
                });
            Settle();
            EXPECT_EQ(OnGui([] { return Text("TextUser"); }), "");
        });
        std::ifstream answered(log);
        std::vector<std::string> got;
        for (std::string line; std::getline(answered, line);)
            got.push_back(line);
        std::vector<std::string> expected;
        for (size_t i = 0; i < lines.size(); ++i)
            expected.push_back(std::to_string(i));
        EXPECT_EQ(got, expected);
    }
}

TEST_F(QtTypingTest, TextFromTheAccessibilityInterfaceIsAnsweredAsTyped)
{
    using Editable = QAccessibleEditableTextInterface;
    struct Row {
        const char* name;
        const char* typed; // first, by keys
        std::function<void(Editable*)> edit;
    };
    const Row rows[] = {
        // SetTextContents: what an on-screen keyboard or speech input sends for a whole line.
        { "the whole text replaced", "", [](Editable* text) { text->replaceText(0, 0, "hello"); } },
        { "typed text replaced", "goodbye", [](Editable* text) { text->replaceText(0, 7, "hello"); } },
        { "inserted after typing", "hel", [](Editable* text) { text->insertText(3, "lo"); } },
        { "inserted before typing", "llo", [](Editable* text) { text->insertText(0, "he"); } },
        { "deleted from typing", "hello!!", [](Editable* text) { text->deleteText(5, 7); } },
    };
    Run({ Greeter() }, [&] {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            OnGui([&] {
                Type(row.typed);
                QAccessibleInterface* field = QAccessible::queryAccessibleInterface(Child<QLineEdit>("TextUser"));
                ASSERT_NE(field, nullptr);
                ASSERT_NE(field->editableTextInterface(), nullptr);
                row.edit(field->editableTextInterface());
                EXPECT_EQ(Text("TextUser"), "hello");
            });
            Settle();
            OnGui([] {
                Key(Qt::Key_Return);
                Child<QLineEdit>("TextVurl")->clear();
            });
            Settle();
            OnGui([] {
                EXPECT_EQ(Text("TextVurl"), "Hello to you.");
                EXPECT_EQ(Text("TextUser"), "");
            });
        }
    });
}

} // namespace
