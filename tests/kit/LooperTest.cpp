// The message loop: order of delivery, the lock, and the end of a loop.

#include <atomic>
#include <thread>

#include "kit/messaging/Activity.h"
#include "tests/kit/KitFixture.h"

namespace {

// Runs loopers and a window on real threads and checks the order of delivery, the lock and the end
// of a loop. Tests post messages from outside, call Settle or Join to wait until they have been
// dealt with, and then look at what CountingLooper noted down. Its destructor quits and then
// waits, so the loop's thread has ended before the members it writes to are destroyed.
class CountingLooper : public BLooper {
public:
    ~CountingLooper() override
    {
        Quit();
        WaitForLoop();
    }
    void MessageReceived(BMessage* message) override
    {
        // These start at zero because a message posted as a bare code carries neither field.
        int32 sender = 0, sequence = 0;
        message->FindInt32("sender", &sender);
        message->FindInt32("sequence", &sequence);
        seen.emplace_back(sender, sequence);
        ++dispatched;
    }
    void Join() { WaitForLoop(); }

    std::vector<std::pair<int32, int32>> seen; // only the loop's thread touches it
    // Atomic because the tests read it from their own thread without taking the looper's lock.
    std::atomic<int> dispatched { 0 };
};

TEST_F(KitTest, MessagesFromEachThreadArriveInTheOrderPosted)
{
    CountingLooper looper;
    looper.Run();
    constexpr int kSenders = 4, kEach = 500;
    std::vector<std::thread> senders;
    // Each thread gets its own copy of `s`, since the loop variable changes while the threads run.
    for (int32 s = 0; s < kSenders; ++s)
        senders.emplace_back([&, s] {
            for (int32 i = 0; i < kEach; ++i) {
                BMessage message(FourCC("tick"));
                message.AddInt32("sender", s);
                message.AddInt32("sequence", i);
                ASSERT_EQ(looper.PostMessage(&message), B_OK);
            }
        });
    for (std::thread& sender : senders)
        sender.join();
    Settle();

    // The loop is still running, so its vector is read under the looper's lock.
    ASSERT_TRUE(looper.Lock());
    ASSERT_EQ(looper.seen.size(), size_t(kSenders * kEach));
    // Holds the sequence number due next from each sender. Threads may interleave freely: 0:0,
    // 1:0, 0:1 passes, while 0:1 before 0:0 fails.
    std::vector<int32> next(kSenders, 0);
    for (auto [sender, sequence] : looper.seen)
        EXPECT_EQ(sequence, next[size_t(sender)]++) << "sender " << sender;
    looper.Unlock();
}

TEST_F(KitTest, HoldingTheLockKeepsTheLoopOut)
{
    CountingLooper looper;
    looper.Run();
    ASSERT_TRUE(looper.Lock());
    ASSERT_TRUE(looper.Lock()) << "the lock is recursive";
    looper.PostMessage(FourCC("tick"));
    // Idle here means the loop has taken the message and waits for the lock.
    Settle();
    EXPECT_EQ(looper.dispatched, 0);
    // Two Locks need two Unlocks: the first leaves the lock held once, and the message is served
    // only after the second.
    looper.Unlock();
    Settle();
    EXPECT_EQ(looper.dispatched, 0) << "still held once";
    looper.Unlock();
    Settle();
    EXPECT_EQ(looper.dispatched, 1);
}

TEST_F(KitTest, EndedLoopRefusesMessagesAndLocks)
{
    CountingLooper looper;
    looper.Run();
    looper.PostMessage(FourCC("tick"));
    looper.Quit();
    // Waits for the loop's thread to end, so the checks below cannot run too early. The destructor
    // quits and waits once more, so both calls must also work on a loop that has ended.
    looper.Join();
    EXPECT_EQ(looper.dispatched, 1) << "messages queued before Quit are served";
    EXPECT_NE(looper.PostMessage(FourCC("tick")), B_OK);
    EXPECT_FALSE(looper.Lock());
    // The refused message and lock must leave nothing counted as outstanding.
    EXPECT_EQ(kit::Activity::Outstanding(), 0);
}

TEST_F(KitTest, MessengerOutlivesItsTarget)
{
    // Declared outside the block so that it is still there after the looper's destructor has run.
    BMessenger messenger;
    {
        CountingLooper looper;
        looper.Run();
        messenger = BMessenger(&looper);
        EXPECT_TRUE(messenger.IsValid());
        EXPECT_EQ(messenger.SendMessage(FourCC("tick")), B_OK);
        Settle();
        EXPECT_EQ(looper.dispatched, 1);
    }
    EXPECT_FALSE(messenger.IsValid());
    EXPECT_EQ(messenger.SendMessage(FourCC("tick")), B_BAD_PORT_ID);
}

TEST_F(KitTest, WindowPublishesWhatChangedUnderItsLock)
{
    RecordingWindow window("first");
    window.Show();
    Settle();
    ASSERT_EQ(display.MainWindow().title, "first");

    // A change made on another thread under the lock reaches the display at Unlock.
    ASSERT_TRUE(window.Lock());
    window.SetTitle("second");
    EXPECT_EQ(display.MainWindow().title, "first");
    window.Unlock();
    // No Settle is needed before this check, because the new title must be on the display by the
    // time Unlock returns.
    EXPECT_EQ(display.MainWindow().title, "second");
}

} // namespace
