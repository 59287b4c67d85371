// The kit's alerts on the Qt display, shown over the fixture window: what their answers are
// when a person closes them without a button, how a huge one fits the screen, and that
// quitting closes them.

#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "kit/interface/Alert.h"
#include "kit/messaging/Message.h"
#include "tests/kit/AlertCases.h"
#include "tests/kit/qt/QtHarness.h"

namespace {

constexpr uint32 kAsk = FourCC("ask!");

// The fixture window, showing on its own thread (as a program's window does when a line
// calls for a box) a warning with one button and the text of each kAsk it is sent.
class AskingWindow : public FixtureWindow {
public:
    void MessageReceived(BMessage* message) override
    {
        std::string text;
        if (message->what != kAsk || message->FindString("text", &text) != B_OK) {
            FixtureWindow::MessageReceived(message);
            return;
        }
        (new BAlert("Box", text.c_str(), "Okay", nullptr, nullptr, B_WIDTH_AS_USUAL, B_EVEN_SPACING,
             B_WARNING_ALERT))
            ->Go();
    }
};

class QtAlertTest : public QtHarness {
protected:
    // Runs `script` beside an application whose only window is an AskingWindow.
    void RunAsking(const std::function<void()>& script)
    {
        BApplication::SetLaunchDocuments({});
        RunWith(
            [this] {
                new BApplication("application/x-vnd.kit-fixture");
                asking = new AskingWindow();
                asking->Show();
            },
            script);
    }
    // Script thread: has the window show `text` in an alert.
    void Ask(const std::string& text)
    {
        BMessage message(kAsk);
        message.AddString("text", text);
        asking->PostMessage(&message);
    }

    AskingWindow* asking = nullptr;
};

// What Go returns when the person closes an alert without choosing a button.
TEST_F(QtAlertTest, CloseAnswersAsEscapeOrTheFirstButtonAndEscapeNeedsOne)
{
    RunFixture([&] {
        ASSERT_NE(OnGui([] { return Window(); }), nullptr);
        for (const AlertCase& row : AlertCases()) {
            for (const bool byEscape : { true, false }) {
                SCOPED_TRACE(std::string(row.name) + (byEscape ? ", Escape" : ", closed from outside"));
                const int32 expected = byEscape ? row.onEscape : row.onClose;
                std::promise<int32> answer;
                std::thread asking([&] { answer.set_value(row.Make("Question", "Which?")->Go()); });
                ASSERT_TRUE(QTest::qWaitFor([&] { return OnGui([] { return Alert() != nullptr; }); }, 5000));
                OnGui([&] {
                    if (byEscape)
                        Key(Qt::Key_Escape);
                    else
                        Alert()->close();
                });
                Settle();
                if (expected < 0) {
                    EXPECT_TRUE(OnGui([] { return Alert() != nullptr; })) << "Escape has no button here";
                    OnGui([] { Alert()->Buttons().back()->click(); });
                }
                asking.join();
                EXPECT_EQ(answer.get_future().get(), expected < 0 ? int32(row.buttons.size()) - 1 : expected);
                Settle();
                EXPECT_FALSE(OnGui([] { return Alert() != nullptr; }));
            }
        }
    });
}

TEST_F(QtAlertTest, AHugeBoxFitsTheScreenAndItsTextScrollsAndWraps)
{
    std::string words;
    for (int i = 0; i < 3000; ++i)
        words += (i ? " word" : "word") + std::to_string(i);
    struct Row {
        const char* name;
        std::string text;
        bool scrolls; // else it may or may not, by the screen's size
    };
    const Row rows[] = { { "words", words, true }, { "a long word", std::string(2000, 'x'), false } };
    RunAsking([&] {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            Ask(row.text);
            Settle();
            OnGui([&] {
                kit::QtAlertBox* box = Alert();
                ASSERT_NE(box, nullptr);
                const QRect screen = box->screen()->availableGeometry();
                EXPECT_TRUE(screen.contains(box->geometry())) << "box at " << box->geometry().width() << "x"
                                                               << box->geometry().height();
                QPushButton* okay = box->Buttons().back();
                EXPECT_TRUE(screen.contains(QRect(okay->mapToGlobal(QPoint(0, 0)), okay->size())));
                QTextEdit* text = box->TextView();
                if (row.scrolls) {
                    EXPECT_GT(text->verticalScrollBar()->maximum(), 0) << "the text scrolls inside the box";
                }
                EXPECT_EQ(text->horizontalScrollBar()->maximum(), 0) << "nothing runs off to the side";
                EXPECT_GT(text->document()->lastBlock().layout()->lineCount(), 1) << "the last line wraps";
                text->selectAll();
                const QString selected = text->textCursor().selectedText().replace(QChar::ParagraphSeparator, '\n');
                EXPECT_TRUE(selected == box->Text()) << "the text is selectable";
                EXPECT_TRUE(box->Text() == QString::fromStdString(row.text)) << "the box shows the whole text";
                Key(Qt::Key_Return);
            });
            Settle();
            OnGui([] { EXPECT_EQ(Alert(), nullptr); });
        }
    });
}

TEST_F(QtAlertTest, AlertTheKitClosesGoesAway)
{
    QPointer<kit::QtAlertBox> box;
    RunAsking([&] {
        // The alert blocks only the window's thread, so the application can still quit.
        Ask("Well?");
        Settle();
        box = OnGui([] { return QPointer<kit::QtAlertBox>(Alert()); });
        ASSERT_FALSE(box.isNull());
        // Quitting closes every alert that is up, unanswered.
        quitting = true;
        be_app->PostMessage(B_QUIT_REQUESTED);
    });
    EXPECT_TRUE(box.isNull() || !box->isVisible());
}

} // namespace
