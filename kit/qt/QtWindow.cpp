#include "kit/qt/QtWindow.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>

#include "kit/display/DisplayInput.h"
#include "kit/qt/QtAccessible.h"
#include "kit/qt/QtEnterKey.h"
#include "kit/qt/QtTaskQueue.h"

namespace kit {
namespace {

// The property that names the view a watched widget belongs to.
constexpr char kViewProperty[] = "kitView";

// How long the GUI thread stays awake after Enter for the window's answer: what Respond takes
// on a brain of a megabyte. A longer answer arrives through the event loop as any other.
constexpr std::chrono::microseconds kAnswerDue { 1000 };

// The local files a drop names, byte for byte. A file's name need not be UTF-8: the list's
// percent-encoding keeps its bytes, which QUrl's strings would turn into replacement characters.
std::vector<std::string> DroppedFiles(const QMimeData* data)
{
    std::vector<std::string> paths;
    if (data == nullptr || !data->hasUrls())
        return paths;
    for (const QByteArray& line : data->data(QStringLiteral("text/uri-list")).split('\n')) {
        const QByteArray entry = line.trimmed();
        if (entry.isEmpty() || entry.startsWith('#'))
            continue; // a comment, as the list's format allows
        const QUrl url = QUrl::fromEncoded(entry);
        if (url.isLocalFile())
            paths.push_back(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString());
    }
    return paths;
}

// A title as it is drawn: control characters (a carriage return from a file written with CRLF
// line ends) are shown as nothing, not as the font's box; and Qt takes "[*]" as the place of its
// modified mark, which a name in the title keeps.
QString ShownTitle(const std::string& title)
{
    QString shown = QString::fromStdString(title);
    shown.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    return shown.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}

} // namespace

QtWindow::QtWindow(int32 id, const QtTaskQueue& answers)
    : id_(id)
    , answers_(answers)
    , units_(QtUnits::ForApplication())
    , frame_(*this, id)
    , announcer_(new QtAnnouncer(*this))
{
    // Qt names a plain top-level widget a filler; a screen reader looks for a frame.
    SetAccessibleRole(*this, QAccessible::Window);
    setAcceptDrops(true);
    frame_.SetUnits(units_);
}

QtWindow::~QtWindow()
{
    // The views' widgets go while the window they report to is still whole.
    views_.clear();
}

void QtWindow::Apply(const WindowState& state)
{
    state_ = state;
    setWindowTitle(ShownTitle(state.title));
    frame_.ApplyLimits(state);

    for (auto it = views_.begin(); it != views_.end();) {
        const ViewState* view = state.View(it->first);
        if (view == nullptr || view->kind != it->second->Kind())
            it = views_.erase(it);
        else
            ++it;
    }
    bool made = false;
    for (const ViewState& view : state.views) {
        std::unique_ptr<QtView>& shown = views_[view.name];
        if (shown == nullptr) {
            shown = QtView::Make(view, *this);
            made = true;
        }
        shown->Place(view, state, units_);
    }
    if (made)
        OrderTabs(state);
    menus_ = state.menus;

    frame_.ApplyFrame(state);
    if (state.visible && !isVisible())
        show();
    else if (!state.visible && isVisible())
        hide();
    ApplyFocus(state.focus);
    AnnounceAnswer(state);
}

void QtWindow::AnnounceAnswer(const WindowState& state)
{
    const ViewState* answer = state.ViewWithRole(ViewRole::Answers);
    if (answer == nullptr)
        return;
    // Only an answer counts, not the field's text when the window first shows.
    const bool first = answer_.Serial() == kNoSerial;
    if (answer_.Take(*answer) && !first)
        announcer_->Announce(QString::fromStdString(answer->text));
}

void QtWindow::Relayout()
{
    units_ = QtUnits::ForApplication();
    frame_.SetUnits(units_);
    for (const ViewState& view : state_.views)
        if (auto found = views_.find(view.name); found != views_.end()) {
            found->second->ForgetPlaced();
            found->second->Place(view, state_, units_);
        }
}

void QtWindow::OrderTabs(const WindowState& state)
{
    // Tab goes down the window as a person reads it, top to bottom and then left to right,
    // whichever widget Qt made first; from the last it goes round to the first.
    std::vector<std::pair<const ViewState*, QWidget*>> targets;
    for (const ViewState& view : state.views)
        if (QWidget* target = views_[view.name]->FocusTarget())
            targets.emplace_back(&view, target);
    std::stable_sort(targets.begin(), targets.end(), [](const auto& a, const auto& b) {
        const BRect &x = a.first->frame, &y = b.first->frame;
        return x.top != y.top ? x.top < y.top : x.left < y.left;
    });
    for (size_t i = 1; i < targets.size(); ++i)
        setTabOrder(targets[i - 1].second, targets[i].second);
    // The announcer last among the window's children, as assistive tools list them.
    announcer_->raise();
}

void QtWindow::Watch(QWidget* child, const std::string& view)
{
    child->setProperty(kViewProperty, QString::fromStdString(view));
    child->installEventFilter(this);
}

void QtWindow::ApplyFocus(const std::string& focus)
{
    // Only a change the kit made moves the focus; the person's own clicks stay put.
    if (focus == focus_)
        return;
    focus_ = focus;
    focusShown_ = focus;
    auto found = views_.find(focus);
    if (found == views_.end())
        return;
    if (QWidget* target = found->second->FocusTarget())
        target->setFocus(Qt::OtherFocusReason);
}

bool QtWindow::HandleKey(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers
        = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const int key = event->key();
    if (IsEnter(*event)) {
        const std::uint64_t mark = answers_.Posted();
        input::PressEnter(id_);
        // The answer is shown the moment the window's thread has it, not a wake-up later.
        answers_.AwaitPostAfter(mark, kAnswerDue);
        return true;
    }
    if (modifiers != Qt::ControlModifier || key < Qt::Key_A || key > Qt::Key_Z)
        return false;
    const char letter = char('A' + (key - Qt::Key_A));
    for (const MenuState& menu : menus_)
        for (const MenuItemState& item : menu.items)
            if (!item.separator && std::toupper(item.shortcut) == letter) {
                input::PressShortcut(id_, item.shortcut);
                return true;
            }
    return false;
}

bool QtWindow::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if (HandleKey(static_cast<QKeyEvent*>(event)))
            return true;
        break;
    case QEvent::KeyRelease:
        // The window took the Enter this ends; the field would only restart its caret's blink
        // and draw itself again while the answer is on its way.
        if (IsEnter(*static_cast<QKeyEvent*>(event)))
            return true;
        break;
    case QEvent::FocusIn: {
        const std::string view = watched->property(kViewProperty).toString().toStdString();
        if (!view.empty() && view != focusShown_) {
            focusShown_ = view;
            input::Focus(id_, view);
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void QtWindow::keyPressEvent(QKeyEvent* event)
{
    if (HandleKey(event))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

void QtWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    frame_.Resized();
}

void QtWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    frame_.Moved();
}

void QtWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::WindowStateChange:
        frame_.StateChanged();
        break;
    case QEvent::ActivationChange:
        // A window manager frames a window before it activates it.
        frame_.FitFramed();
        break;
    case QEvent::FontChange:
    case QEvent::PaletteChange:
        Relayout();
        break;
    default:
        break;
    }
}

void QtWindow::closeEvent(QCloseEvent* event)
{
    // The kit closes the window (WindowClosed) if and when the program agrees.
    event->ignore();
    input::PressCloseBox(id_);
}

void QtWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (!DroppedFiles(event->mimeData()).empty())
        event->acceptProposedAction();
}

void QtWindow::dragMoveEvent(QDragMoveEvent* event)
{
    if (!DroppedFiles(event->mimeData()).empty())
        event->acceptProposedAction();
}

void QtWindow::dropEvent(QDropEvent* event)
{
    std::vector<std::string> paths = DroppedFiles(event->mimeData());
    if (paths.empty())
        return;
    event->acceptProposedAction();
    input::DropFiles(id_, paths);
}

} // namespace kit
