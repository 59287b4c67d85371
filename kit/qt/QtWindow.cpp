#include "QtWindow.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>
#include <algorithm>
#include <cctype>

#include "DisplayInput.h"

namespace kit {
namespace {

// The property that names the view a watched widget belongs to.
constexpr char kViewProperty[] = "kitView";

std::vector<std::string> DroppedFiles(const QMimeData* data)
{
    std::vector<std::string> paths;
    if (data == nullptr || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            paths.push_back(url.toLocalFile().toStdString());
    return paths;
}

} // namespace

QtWindow::QtWindow(int32 id)
    : id_(id)
    , frame_(*this, id)
{
    setAcceptDrops(true);
}

QtWindow::~QtWindow()
{
    // The views' widgets go while the window they report to is still whole.
    views_.clear();
}

void QtWindow::Apply(const WindowState& state)
{
    setWindowTitle(QString::fromStdString(state.title));
    frame_.ApplyLimits(state);

    for (auto it = views_.begin(); it != views_.end();) {
        const ViewState* view = state.View(it->first);
        if (view == nullptr || view->kind != it->second->Kind())
            it = views_.erase(it);
        else
            ++it;
    }
    for (const ViewState& view : state.views) {
        std::unique_ptr<QtView>& shown = views_[view.name];
        if (shown == nullptr)
            shown = QtView::Make(view, *this);
        shown->Place(view, state);
    }
    menus_ = state.menus;

    frame_.ApplyFrame(state);
    if (state.visible && !isVisible())
        show();
    else if (!state.visible && isVisible())
        hide();
    ApplyFocus(state.focus);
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
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !(modifiers & ~Qt::KeypadModifier)) {
        input::PressEnter(id_);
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
    case QEvent::FocusIn: {
        const std::string view = watched->property(kViewProperty).toString().toStdString();
        if (!view.empty() && view != focus_)
            input::Focus(id_, view);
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
    if (event->type() == QEvent::WindowStateChange)
        frame_.StateChanged();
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
