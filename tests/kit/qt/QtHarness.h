#pragma once
// Runs an application on the Qt display with the offscreen platform: the GUI on the test's
// thread, as in a program, and the test's script on a thread of its own that acts on the
// widgets through OnGui, as a person at the screen would. The application here is the kit's
// fixture; a program's tests derive to run the program's own (tests/app/qt/QtAppHarness.h).

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "kit/interface/TextControl.h"
#include "kit/interface/Window.h"
#include "kit/messaging/Activity.h"
#include "kit/messaging/Application.h"
#include "kit/qt/QtAlertBox.h"
#include "kit/qt/QtDisplay.h"
#include "kit/qt/QtFilePanel.h"
#include "kit/qt/QtFolderModel.h"
#include "kit/qt/QtTaskQueue.h"
#include "kit/qt/QtWindow.h"
#include "kit/support/ProgramInfo.h"

// A window made of the kit's own parts only (a field in it), and an application that shows
// it, for a test that needs a window of no program in particular.
class FixtureWindow : public BWindow {
public:
    FixtureWindow()
        : BWindow(BRect(100, 100, 420, 160), "Fixture", B_TITLED_WINDOW, 0)
    {
        AddChild(new BTextControl(BRect(5, 5, 315, 30), "Field", "Field: ", "", nullptr));
    }
    // The close box ends the application, as the only window's does.
    bool QuitRequested() override
    {
        be_app->PostMessage(B_QUIT_REQUESTED);
        return BWindow::QuitRequested();
    }
};

class FixtureApplication : public BApplication {
public:
    // Shown at once, as an application shows its main window, so the kit is busy with it
    // from the start and a script's first Settle finds it on the screen.
    FixtureApplication()
        : BApplication("application/x-vnd.kit-fixture")
    {
        (new FixtureWindow())->Show();
    }
};

class QtHarness : public ::testing::Test {
protected:
    static constexpr auto kPatience = std::chrono::seconds(10);

    // How the kit presents the program that the display is made for.
    virtual kit::ProgramInfo Program() const
    {
        kit::ProgramInfo program;
        program.name = "kit-fixture";
        program.title = "Fixture";
        program.desktopId = "kit-fixture";
        return program;
    }

    void SetUp() override
    {
        const kit::ProgramInfo program = Program();
        std::snprintf(name, sizeof name, "%s", program.name.c_str());
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // Qt's standard font and style, whatever desktop settings the tests are run under.
        for (const char* setting : { "QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE", "QT_FONT_DPI" })
            unsetenv(setting);
        char pattern[] = "/tmp/vurl-qt-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        previous = std::filesystem::current_path();
        // The open panel starts in the current folder.
        std::filesystem::current_path(folder);
        display = kit::MakeQtDisplay(argc, argv, program);
        ASSERT_NE(display, nullptr);
        kit::Display::Install(display.get());
        gui = std::make_unique<kit::QtTaskQueue>();
    }

    void TearDown() override
    {
        delete be_app;
        gui.reset();
        kit::Display::Install(nullptr);
        display.reset();
        std::filesystem::current_path(previous);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // Runs the fixture application with `script` beside it, until the application quits; it
    // is asked to quit when the script has ended.
    void RunFixture(const std::function<void()>& script)
    {
        BApplication::SetLaunchDocuments({});
        RunWith([] { new FixtureApplication(); }, script);
    }
    // The same with the application that `makeApplication` makes (into be_app).
    void RunWith(const std::function<void()>& makeApplication, const std::function<void()>& script)
    {
        delete be_app; // a test may run the application more than once
        makeApplication();
        std::thread driver([&] {
            Settle();
            script();
            if (!quitting)
                be_app->PostMessage(B_QUIT_REQUESTED);
        });
        be_app->Run(); // the display runs Qt on this thread and the loop beside it
        driver.join();
    }

    // Script thread: runs `task` on the GUI thread and waits for it, within kPatience.
    template <typename Task> auto OnGui(Task task) -> decltype(task())
    {
        using Result = decltype(task());
        auto done = std::make_shared<std::promise<Result>>();
        gui->Post([done, task]() mutable {
            if constexpr (std::is_void_v<Result>) {
                task();
                done->set_value();
            } else {
                done->set_value(task());
            }
        });
        std::future<Result> result = done->get_future();
        if (result.wait_for(kPatience) != std::future_status::ready) {
            ADD_FAILURE() << "the GUI thread did not answer";
            std::abort(); // the GUI is stuck; nothing after this could be trusted
        }
        return result.get();
    }

    // Script thread: waits until the kit has done all it was given and the display has
    // shown the result (twice, since showing can itself report a size or a focus).
    void Settle()
    {
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(kit::Activity::WaitIdle(kPatience)) << "the kit did not settle";
            OnGui([] {});
        }
    }

public:
    // The rest run on the GUI thread.
    static kit::QtWindow* Window()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* window = dynamic_cast<kit::QtWindow*>(widget); window && window->isVisible())
                return window;
        return nullptr;
    }
    template <typename Widget> static Widget* Child(const char* name)
    {
        kit::QtWindow* window = Window();
        return window ? window->findChild<Widget*>(name) : nullptr;
    }
    static kit::QtAlertBox* Alert()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = dynamic_cast<kit::QtAlertBox*>(widget); box && box->isVisible())
                return box;
        return nullptr;
    }
    static kit::QtFilePanel* Panel()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = dynamic_cast<kit::QtFilePanel*>(widget); dialog && dialog->isVisible())
                return dialog;
        return nullptr;
    }
    // Waits until the panel has listed its folder.
    static bool WaitForListing(kit::QtFilePanel* panel)
    {
        return QTest::qWaitFor([&] { return !panel->Listing()->IsListing(); }, 5000);
    }
    static std::vector<std::string> ButtonLabels(kit::QtAlertBox* box)
    {
        std::vector<std::string> labels;
        for (QPushButton* button : box->Buttons())
            labels.push_back(button->text().toStdString());
        return labels;
    }
    static std::string Title()
    {
        kit::QtWindow* window = Window();
        return window ? window->windowTitle().toStdString() : "<no window>";
    }
    static std::string Text(const char* field)
    {
        QLineEdit* edit = Child<QLineEdit>(field);
        return edit ? edit->text().toStdString() : std::string("<no field ") + field + ">";
    }
    // The widget with the keyboard focus, as a key would reach it.
    static QWidget* Focused()
    {
        QWidget* focused = Window() ? Window()->focusWidget() : nullptr;
        return focused ? focused : Window();
    }
    static void Type(const char* text) { QTest::keyClicks(Focused(), text); }
    static void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = Alert() ? static_cast<QWidget*>(Alert()) : Focused();
        if (Panel())
            target = Panel()->focusWidget() ? Panel()->focusWidget() : Panel();
        QTest::keyClick(target, key, modifiers);
    }

protected:
    std::string WriteFile(const std::string& name, const std::string& contents)
    {
        std::string path = folder + "/" + name;
        std::ofstream(path, std::ios::binary) << contents;
        return path;
    }

    int argc = 1;
    char name[32] = {}; // the program's name, as argv[0]
    char* argv[2] = { name, nullptr };
    std::unique_ptr<kit::Display> display;
    std::unique_ptr<kit::QtTaskQueue> gui; // on the GUI thread: runs OnGui's tasks
    std::string folder;
    std::filesystem::path previous;
    bool quitting = false; // set by a script that ends the application itself
};
