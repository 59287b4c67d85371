#include "kit/qt/DesktopPlatform.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace kit {
namespace {

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool XServerAnswers(const std::string& display)
{
    if (display.empty())
        return false;
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    const bool answers = connection != nullptr && xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers;
}

bool HasPlugin(const char* name)
{
    QStringList folders { QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms" };
    for (const QString& extra :
        QString::fromLocal8Bit(qgetenv("QT_PLUGIN_PATH")).split(':', Qt::SkipEmptyParts))
        folders << extra + "/platforms";
    // The plugin's own name first: a folder's listing, matched against a pattern, costs a
    // good part of a millisecond at every start.
    for (const QString& folder : folders)
        if (QFileInfo(QString("%1/libq%2.so").arg(folder, name)).isFile())
            return true;
    for (const QString& folder : folders)
        if (!QDir(folder).entryList({ QString("libq%1*.so").arg(name) }, QDir::Files).isEmpty())
            return true;
    return false;
}

bool CompositorAnswers(const std::string& display)
{
    if (display.empty() || !HasPlugin("wayland"))
        return false;
    // A bare name lives in XDG_RUNTIME_DIR; an absolute one is the socket itself.
    std::string path = display;
    if (path.front() != '/') {
        const std::string runtime = Environment("XDG_RUNTIME_DIR");
        if (runtime.empty())
            return false;
        path = runtime + "/" + display;
    }
    sockaddr_un address {};
    if (path.size() >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size());
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return false;
    const bool answers = ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(socket);
    return answers;
}

bool PluginReachable(const std::string& choice)
{
    // "xcb:..." carries options after the plugin's name; "wayland-egl" is a variant.
    const std::string plugin = choice.substr(0, choice.find(':'));
    if (plugin == "xcb")
        return XServerAnswers(Environment("DISPLAY")) && HasPlugin("xcb");
    if (plugin.rfind("wayland", 0) == 0)
        return CompositorAnswers(Environment("WAYLAND_DISPLAY"));
    return !plugin.empty() && HasPlugin(plugin.c_str());
}

} // namespace

std::string ReachableDesktopPlatform()
{
    // Qt takes a list of fallbacks, "wayland;xcb", and uses the first that loads.
    const std::string forced = Environment("QT_QPA_PLATFORM");
    if (!forced.empty()) {
        size_t start = 0;
        while (start <= forced.size()) {
            const size_t end = std::min(forced.find(';', start), forced.size());
            const std::string choice = forced.substr(start, end - start);
            if (PluginReachable(choice))
                return choice;
            start = end + 1;
        }
        return "";
    }
    // A Wayland session's compositor gets a native client; XWayland, which the session
    // also offers, scales and types worse. Anywhere else X comes first, as it always has.
    if (Environment("XDG_SESSION_TYPE") == "wayland" && PluginReachable("wayland"))
        return "wayland";
    if (PluginReachable("xcb"))
        return "xcb";
    if (PluginReachable("wayland"))
        return "wayland";
    return "";
}

} // namespace kit
