#include "kit/qt/QtDisplay.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QMetaObject>
#include <QMimeDatabase>
#include <QObject>
#include <QPointer>
#include <QSettings>
#include <QTimer>
#include <QWindow>
#include <cstdlib>
#include <fontconfig/fontconfig.h>
#include <map>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>

#include "kit/qt/DesktopPlatform.h"
#include "kit/qt/QtAlertBox.h"
#include "kit/qt/QtFilePanel.h"
#include "kit/qt/QtTaskQueue.h"
#include "kit/qt/QtWindow.h"
#include "kit/storage/PanelSession.h"

// Outside any namespace, as Qt asks: the icon is compiled into this library.
static void LoadIconResource() { Q_INIT_RESOURCE(program_icon); }

namespace kit {

namespace {

// Qt looks in the session's runtime folder while it starts (for a Flatpak's marker file); where
// XDG_RUNTIME_DIR is unset it warns and makes <temp>/runtime-<user>, which stays behind. For
// the start only, this lends Qt an empty private folder of its own, then takes it away and
// unsets the variable again, so the commands the program runs see the environment as it was.
class RuntimeFolderForStart {
public:
    explicit RuntimeFolderForStart(const std::string& program)
    {
        if (std::getenv("XDG_RUNTIME_DIR"))
            return;
        const char* temp = std::getenv("TMPDIR");
        std::string pattern = std::string(temp && *temp ? temp : "/tmp") + "/" + program + "-runtime-XXXXXX";
        if (::mkdtemp(pattern.data())) {
            folder_ = pattern;
            ::setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
        }
    }
    ~RuntimeFolderForStart()
    {
        if (folder_.empty())
            return;
        ::unsetenv("XDG_RUNTIME_DIR");
        ::rmdir(folder_.c_str());
    }
    RuntimeFolderForStart(const RuntimeFolderForStart&) = delete;
    RuntimeFolderForStart& operator=(const RuntimeFolderForStart&) = delete;

private:
    std::string folder_;
};

// The icon theme's search and the SVG drawing behind a window icon cost some milliseconds, which
// a person would wait for before seeing the window: the icon is set once a first window has
// been painted (a posted call runs after the exposure that painted it).
class IconAfterFirstPaint : public QObject {
public:
    // `iconName` is the icon theme's name for the program's icon.
    IconAfterFirstPaint(QApplication* application, QString iconName)
        : QObject(application)
        , iconName_(std::move(iconName))
    {
        application->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && watched->isWindowType()
            && static_cast<QWindow*>(watched)->isExposed()) {
            qApp->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                // The icon theme's where the program is installed, else the one built in: title
                // bars and task bars show it.
                LoadIconResource();
                QApplication::setWindowIcon(
                    QIcon::fromTheme(iconName_, QIcon(QStringLiteral(":/program/icon.svg"))));
                deleteLater();
            });
        }
        return false;
    }

private:
    const QString iconName_;
};

} // namespace

// An alert or a panel belongs to a window and goes with it, so every entry may have gone.
struct QtDisplay::Shown {
    std::map<int32, QPointer<QtWindow>> windows;
    std::map<int32, QPointer<QtAlertBox>> alerts;
    std::map<int32, QPointer<QtFilePanel>> panels;
};

std::unique_ptr<Display> MakeQtDisplay(int& argc, char** argv, const ProgramInfo& program)
{
    const std::string platform = ReachableDesktopPlatform();
    if (platform.empty())
        return nullptr;
    return std::make_unique<QtDisplay>(argc, argv, platform, program);
}

QtDisplay::QtDisplay(int& argc, char** argv, const std::string& platform, const ProgramInfo& program)
    : program_(program)
    , shown_(std::make_unique<Shown>())
{
    // Qt reads the plugin's name once, here; what the person set goes back for the commands the
    // program runs.
    const bool wasSet = qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
    const QByteArray was = qgetenv("QT_QPA_PLATFORM");
    qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(platform));
    // Qt's Wayland screens are 96 dpi (unless QT_WAYLAND_FORCE_DPI says otherwise), but Qt 6.4
    // makes the application's font before the first screen has arrived, at the 100 dpi it
    // assumes without one: a 9-point font of 13 pixels instead of 12, and the window 321 by 162
    // instead of the 300 by 151 it is on X.
    if (QString::fromStdString(platform).startsWith(QLatin1String("wayland"))
        && !qEnvironmentVariableIsSet("QT_WAYLAND_FORCE_DPI"))
        QCoreApplication::setAttribute(Qt::AA_Use96Dpi);
    {
        const RuntimeFolderForStart runtimeFolder(program_.name);
        // Qt reads the font configuration (every XML file, then the caches) when the first
        // widget asks for its font, which holds the window back by milliseconds. Read it
        // meanwhile, while the application is made: fontconfig keeps one configuration for the
        // process and is safe across threads, so Qt then finds it read. fontconfig reads the
        // environment as it goes, which a thread that sets a variable may move under it: the
        // reading starts once the environment is as Qt reads it, and has ended before it is
        // put back.
        std::thread fonts([] { FcInit(); });
        const struct Joined {
            std::thread& thread;
            ~Joined() { thread.join(); }
        } joined { fonts };
        application_ = std::make_unique<QApplication>(argc, argv);
    }
    if (wasSet)
        qputenv("QT_QPA_PLATFORM", was);
    else
        qunsetenv("QT_QPA_PLATFORM");
    // The kit decides when the program ends, not the closing of its last window.
    application_->setQuitOnLastWindowClosed(false);
    application_->setApplicationName(QString::fromStdString(program_.title));
    // The menu entry's name: a Wayland compositor finds the icon and groups windows by it.
    application_->setDesktopFileName(QString::fromStdString(program_.desktopId));
    new IconAfterFirstPaint(application_.get(), QString::fromStdString(program_.iconName));
    // Qt's file dialog saves its history and layout for every program in the person's
    // QtProject.conf whenever one is destroyed, and no option stops it. The kit keeps no settings:
    // the user settings path points where nothing can be created, so nothing is read or written.
    for (const QSettings::Format format : { QSettings::NativeFormat, QSettings::IniFormat })
        QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null"));
    context_ = std::make_unique<QtTaskQueue>();
}

QtDisplay::~QtDisplay()
{
    for (auto& [id, alert] : shown_->alerts)
        delete alert.data();
    for (auto& [id, panel] : shown_->panels)
        delete panel.data();
    for (auto& [id, window] : shown_->windows)
        delete window.data();
    context_.reset();
    application_.reset();
}

void QtDisplay::OnGuiThread(std::function<void()> task)
{
    context_->Post(std::move(task));
}

void QtDisplay::RunApplication(const std::function<void()>& loop)
{
    // A window shown before the loop runs (the program's main window, as it starts) is made
    // now: exec() first connects to the accessibility bus, which can take milliseconds (with
    // no session bus, D-Bus starts a helper to look for one), and the window server maps and
    // frames the window meanwhile instead of after. Before the application's loop starts, so
    // that its end, which quits Qt's loop, can only be handed over to a running one.
    QCoreApplication::sendPostedEvents(context_.get());
    std::thread runner([this, &loop] {
        loop();
        OnGuiThread([] { QCoreApplication::quit(); });
    });
    QApplication::exec();
    runner.join();
}

QtWindow* QtDisplay::OwnerWindow() const
{
    const auto* owner
        = MainWindowOf(shown_->windows, [](const QPointer<QtWindow>& window) { return window && window->isVisible(); });
    return owner ? owner->data() : nullptr;
}

void QtDisplay::WindowChanged(const WindowState& window)
{
    OnGuiThread([this, window] {
        QPointer<QtWindow>& shown = shown_->windows[window.id];
        if (shown == nullptr)
            shown = new QtWindow(window.id, *context_);
        shown->Apply(window);
    });
}

void QtDisplay::WindowClosed(int32 window)
{
    OnGuiThread([this, window] {
        auto found = shown_->windows.find(window);
        if (found == shown_->windows.end())
            return;
        if (found->second) {
            found->second->hide();
            found->second->deleteLater();
        }
        shown_->windows.erase(found);
    });
}

void QtDisplay::AlertShown(const AlertState& alert)
{
    OnGuiThread([this, alert] {
        auto* box = new QtAlertBox(alert, OwnerWindow());
        shown_->alerts[alert.id] = box;
        box->show();
    });
}

void QtDisplay::AlertClosed(int32 alert)
{
    OnGuiThread([this, alert] {
        auto found = shown_->alerts.find(alert);
        if (found == shown_->alerts.end())
            return;
        if (found->second) {
            found->second->CloseFromKit();
            found->second->deleteLater();
        }
        shown_->alerts.erase(found);
    });
}

void QtDisplay::PanelShown(const std::shared_ptr<PanelSession>& panel)
{
    OnGuiThread([this, panel] {
        QPointer<QtFilePanel>& shown = shown_->panels[panel->Id()];
        if (shown) {
            // The same panel shown again while it is up: bring it forward.
            shown->raise();
            return;
        }
        shown = new QtFilePanel(panel, OwnerWindow(), program_);
        shown->show();
    });
}

void QtDisplay::PanelHidden(int32 panel)
{
    OnGuiThread([this, panel] {
        auto found = shown_->panels.find(panel);
        if (found == shown_->panels.end())
            return;
        if (found->second) {
            found->second->CloseFromKit();
            found->second->deleteLater();
        }
        shown_->panels.erase(found);
    });
}

std::string QtDisplay::TypeFromName(const std::string& path) const
{
    // QMimeDatabase may be used from any thread.
    const QMimeType type
        = QMimeDatabase().mimeTypeForFile(QString::fromStdString(path), QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault())
        return {};
    return type.name().toStdString();
}

} // namespace kit
