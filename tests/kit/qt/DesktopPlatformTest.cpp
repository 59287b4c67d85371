// Choosing the Qt platform without letting Qt abort the process when nothing answers.

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "kit/qt/DesktopPlatform.h"
#include "kit/qt/QtDisplay.h"

namespace {

// Sets the variables for the scope's life and puts the old values back after.
class Environment {
public:
    // Clears the five variables first, so a row that names none of them runs with them unset
    // whatever the desktop outside has. Pass only names from this list: the destructor puts back
    // just what saved_ holds.
    explicit Environment(const std::map<std::string, std::string>& values)
    {
        for (const char* name :
            { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR", "XDG_SESSION_TYPE" }) {
            const char* old = std::getenv(name);
            // The value is copied before unsetenv, which may invalidate getenv's pointer. An empty
            // optional means the variable was unset, which is not the same as set to an empty
            // string.
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
            unsetenv(name);
        }
        for (const auto& [name, value] : values)
            setenv(name.c_str(), value.c_str(), 1);
    }
    ~Environment()
    {
        // Runs at the end of the scope even when a failed ASSERT returns early, so one test's
        // settings do not reach the next.
        for (const auto& [name, value] : saved_)
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST(DesktopPlatformTest, ChoosesOnlyAPlatformThatAnswers)
{
    struct Row {
        const char* name;
        std::map<std::string, std::string> environment;
        std::string platform;
    };
    // An empty platform means that nothing usable was found. In the last row Wayland has neither a
    // socket name nor a runtime folder and the second plugin does not exist, so the third name in
    // the list is the answer.
    const Row rows[] = {
        { "nothing set", {}, "" },
        { "an X display nobody serves", { { "DISPLAY", ":4711" } }, "" },
        { "a Wayland socket that is not there",
            { { "WAYLAND_DISPLAY", "nowhere-0" }, { "XDG_RUNTIME_DIR", "/tmp" } }, "" },
        { "xcb forced without a server", { { "QT_QPA_PLATFORM", "xcb" }, { "DISPLAY", ":4711" } }, "" },
        { "a plugin Qt does not have", { { "QT_QPA_PLATFORM", "nosuchplugin" } }, "" },
        { "offscreen needs no server", { { "QT_QPA_PLATFORM", "offscreen" } }, "offscreen" },
        { "the first fallback that answers", { { "QT_QPA_PLATFORM", "wayland;nosuchplugin;offscreen" } },
            "offscreen" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Built anew in the loop, so a row's variables are gone before the next row sets its own.
        Environment environment(row.environment);
        EXPECT_EQ(kit::ReachableDesktopPlatform(), row.platform);
    }
}

// A socket that accepts connections, as a compositor's does, in a runtime folder of its own.
class ListeningSocket {
public:
    ListeningSocket()
    {
        // mkdtemp writes the folder's unique name over the X's, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/vurl-runtime-XXXXXX";
        folder_ = mkdtemp(pattern);
        const std::string path = folder_ + "/wayland-test";
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        // Copies no terminator: the zeroed address supplies it. The path has 24 + 13 = 37
        // characters, well inside sun_path's 108 on Linux; a longer folder name must still fit.
        std::memcpy(address.sun_path, path.c_str(), path.size());
        socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        // Nothing calls accept. The kernel completes connections into this queue by itself, which
        // is enough to look like a compositor that answers.
        listen(socket_, 4);
    }
    ~ListeningSocket()
    {
        ::close(socket_);
        // Closing a socket leaves its file behind, and rmdir takes only an empty folder, so the
        // file goes first.
        unlink((folder_ + "/wayland-test").c_str());
        rmdir(folder_.c_str());
    }
    const std::string& Folder() const { return folder_; }

private:
    std::string folder_;
    int socket_ = -1;
};

TEST(DesktopPlatformTest, AWaylandSessionGetsItsCompositor)
{
    // Needs Qt's Wayland plugin (qt6-wayland, which scripts/install-deps installs).
    ListeningSocket compositor;
    struct Row {
        const char* name;
        std::map<std::string, std::string> environment;
        std::string platform;
    };
    const std::string runtime = compositor.Folder();
    // The second row sets no runtime folder, as an absolute socket path needs none. The third
    // shows that the session type is no more than a preference: with no X server answering, the
    // live Wayland socket is taken. The fourth has neither server, so the answer is empty.
    const Row rows[] = {
        { "a Wayland session",
            { { "XDG_SESSION_TYPE", "wayland" }, { "WAYLAND_DISPLAY", "wayland-test" },
                { "XDG_RUNTIME_DIR", runtime }, { "DISPLAY", ":4711" } },
            "wayland" },
        { "an absolute socket path",
            { { "XDG_SESSION_TYPE", "wayland" }, { "WAYLAND_DISPLAY", runtime + "/wayland-test" } },
            "wayland" },
        { "an X11 session with no X server answering",
            { { "XDG_SESSION_TYPE", "x11" }, { "WAYLAND_DISPLAY", "wayland-test" },
                { "XDG_RUNTIME_DIR", runtime }, { "DISPLAY", ":4711" } },
            "wayland" },
        { "a Wayland session whose compositor is gone",
            { { "XDG_SESSION_TYPE", "wayland" }, { "WAYLAND_DISPLAY", "wayland-gone" },
                { "XDG_RUNTIME_DIR", runtime }, { "DISPLAY", ":4711" } },
            "" },
        { "the person's setting beats the session",
            { { "XDG_SESSION_TYPE", "wayland" }, { "WAYLAND_DISPLAY", "wayland-test" },
                { "XDG_RUNTIME_DIR", runtime }, { "QT_QPA_PLATFORM", "offscreen" } },
            "offscreen" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Environment environment(row.environment);
        EXPECT_EQ(kit::ReachableDesktopPlatform(), row.platform);
    }
}

TEST(DesktopPlatformTest, NoDisplayMeansNoQtDisplayRatherThanAnAbort)
{
    Environment environment(std::map<std::string, std::string> { { "DISPLAY", ":4711" } });
    int argc = 1;
    char name[] = "vurl";
    char* argv[] = { name, nullptr };
    // Qt ends the process when its application object finds no platform, so merely reaching this
    // comparison is part of the test.
    EXPECT_EQ(kit::MakeQtDisplay(argc, argv, kit::ProgramInfo()), nullptr);
}

TEST(DesktopPlatformTest, LeavesThePlatformSettingAsItWas)
{
    // Commands a brain runs inherit the person's setting, not the plugin picked from it.
    Environment environment(
        std::map<std::string, std::string> { { "QT_QPA_PLATFORM", "nosuchplugin;offscreen" } });
    // Qt keeps using argc and argv for as long as its application object lives. They are declared
    // before the display so that they are destroyed after it.
    int argc = 1;
    char name[] = "vurl";
    char* argv[] = { name, nullptr };
    std::unique_ptr<kit::Display> display = kit::MakeQtDisplay(argc, argv, kit::ProgramInfo());
    ASSERT_NE(display, nullptr);
    // Read while the display still exists, since that is when child processes would inherit the
    // setting.
    EXPECT_STREQ(std::getenv("QT_QPA_PLATFORM"), "nosuchplugin;offscreen");
}

TEST(DesktopPlatformTest, TypeFromNameUsesTheExtension)
{
    // The lookup is a method of the display, so the test needs one; offscreen gives it without a
    // server.
    Environment environment(std::map<std::string, std::string> { { "QT_QPA_PLATFORM", "offscreen" } });
    int argc = 1;
    char name[] = "vurl";
    char* argv[] = { name, nullptr };
    std::unique_ptr<kit::Display> display = kit::MakeQtDisplay(argc, argv, kit::ProgramInfo());
    ASSERT_NE(display, nullptr);
    struct Row {
        const char* path;
        std::string type;
    };
    // None of these files exists, so there is no content to look at and the type can come only
    // from the name. An unknown extension gives an empty type.
    const Row rows[] = {
        { "/nowhere/notes.txt", "text/plain" },
        { "/nowhere/picture.png", "image/png" },
        { "/nowhere/no-extension-known.zzqx", "" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(display->TypeFromName(row.path), row.type);
    }
}

} // namespace
