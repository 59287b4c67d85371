#pragma once
// Runs the real Vurl application on the headless display, as a person would meet it, and
// closes it whatever state a test leaves it in.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/VurlApplication.h"
#include "kit/display/DisplayInput.h"
#include "kit/headless/HeadlessDisplay.h"
#include "kit/messaging/Application.h"

class AppHarness : public ::testing::Test {
protected:
    static std::string Brain(const std::string& name)
    {
        return std::string(VURL_SOURCE_DIR) + "/tests/app/brains/" + name;
    }

    void SetUp() override
    {
        kit::Display::Install(&display);
        char pattern[] = "/tmp/vurl-app-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }

    void TearDown() override
    {
        if (runner.joinable()) {
            if (!display.ApplicationHasQuit())
                be_app->PostMessage(B_QUIT_REQUESTED);
            EXPECT_TRUE(display.WaitForQuit()) << "the application did not quit";
            runner.join();
        }
        delete be_app;
        kit::Display::Install(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // Starts the application, opened with `documents` as a launch would.
    void Start(std::vector<std::string> documents = {})
    {
        BApplication::SetLaunchDocuments(std::move(documents));
        new VurlApplication();
        runner = std::thread([] { be_app->Run(); });
        Settle();
    }

    // Waits until the kit has done everything it was given.
    void Settle() { ASSERT_TRUE(display.WaitIdle(std::chrono::seconds(10))) << "the kit did not settle"; }

    std::string WriteFile(const std::string& name, const std::string& contents)
    {
        std::string path = folder + "/" + name;
        std::ofstream(path, std::ios::binary) << contents;
        return path;
    }

    kit::WindowState Window() const { return display.MainWindow(); }
    std::string Text(const std::string& view) const
    {
        kit::WindowState window = Window();
        const kit::ViewState* found = window.View(view);
        return found ? found->text : "<no view " + view + ">";
    }

    // Types a line into the User field and presses Enter.
    void Say(const std::string& line)
    {
        display.Type(line);
        display.PressEnter();
        Settle();
    }

    void LoadBrain(const std::string& path)
    {
        display.Drop({ path });
        Settle();
    }

    // Presses "Okay" on every report that is up, one after the other; their texts in order.
    std::vector<std::string> DismissReports()
    {
        std::vector<std::string> texts;
        for (int guard = 0; guard < 20; ++guard) {
            std::vector<kit::AlertState> alerts = display.Alerts();
            if (alerts.empty())
                break;
            texts.push_back(alerts.back().text);
            EXPECT_TRUE(display.PressAlertButton("Okay"));
            Settle();
        }
        return texts;
    }

    kit::HeadlessDisplay display;
    std::thread runner;
    std::string folder;
};
