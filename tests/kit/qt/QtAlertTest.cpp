// The kit's alerts on the Qt display, shown over the fixture window: what their answers are
// when a person closes them without a button.

#include <QTest>
#include <future>
#include <string>
#include <thread>

#include "kit/interface/Alert.h"
#include "tests/kit/AlertCases.h"
#include "tests/kit/qt/QtHarness.h"

namespace {

using QtAlertTest = QtHarness;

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

} // namespace
