#pragma once
// Kit tests run on the headless display, and every wait has a deadline.

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "kit/display/AlertBoard.h"
#include "kit/headless/HeadlessDisplay.h"
#include "kit/interface/Window.h"

class KitTest : public ::testing::Test {
protected:
    void SetUp() override { kit::Display::Install(&display); }
    void TearDown() override { kit::Display::Install(nullptr); }
    void Settle() { ASSERT_TRUE(display.WaitIdle(std::chrono::seconds(10))) << "the kit did not settle"; }
    // For what a thread outside the kit does: polls until `done` holds, for ten seconds at most.
    template <typename Condition> static bool Eventually(Condition done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::yield();
        }
        return true;
    }

    kit::HeadlessDisplay display;
};

// A window that records the codes it receives and can run a test's code on its thread.
class RecordingWindow : public BWindow {
public:
    explicit RecordingWindow(const char* title = "test")
        : BWindow(BRect(0, 0, 200, 100), title, B_TITLED_WINDOW, 0)
    {
    }
    ~RecordingWindow() override
    {
        CloseAlertsLeftUp();
        Quit();
        WaitForLoop();
    }

    void MessageReceived(BMessage* message) override
    {
        {
            std::scoped_lock guard(mutex);
            received.push_back(message->what);
        }
        if (onMessage)
            onMessage(message);
    }

    std::vector<uint32> Received()
    {
        std::scoped_lock guard(mutex);
        return received;
    }

    std::function<void(BMessage*)> onMessage;

private:
    // A test that failed with an alert up leaves a window's loop waiting in it, and closing
    // the window would wait out the test's time-out: the alerts still up fail the test and
    // are answered as if closed, once the kit has shown what it was given.
    static void CloseAlertsLeftUp()
    {
        auto* display = kit::Display::IsInstalled()
            ? dynamic_cast<kit::HeadlessDisplay*>(&kit::Display::Current())
            : nullptr;
        if (display == nullptr || !display->WaitIdle())
            return;
        for (const kit::AlertState& alert : display->Alerts()) {
            ADD_FAILURE() << "the alert \"" << alert.title << ": " << alert.text
                          << "\" was still up as a window closed";
            kit::AlertBoard::AnswerClosed(alert.id);
        }
    }

    std::mutex mutex;
    std::vector<uint32> received;
};
