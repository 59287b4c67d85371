#include "QtWindow.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "DisplayInput.h"

namespace kit {
namespace {

QRect ToQt(const BRect& rect)
{
    return QRect(int(std::lround(rect.left)), int(std::lround(rect.top)), int(std::lround(rect.Width())),
        int(std::lround(rect.Height())));
}

int ToSize(float size)
{
    return int(std::clamp(std::lround(size), 0L, long(QWIDGETSIZE_MAX)));
}

bool SameMenus(const std::vector<MenuState>& a, const std::vector<MenuState>& b)
{
    auto sameItem = [](const MenuItemState& x, const MenuItemState& y) {
        return x.label == y.label && x.shortcut == y.shortcut && x.separator == y.separator
            && x.enabled == y.enabled;
    };
    auto sameMenu = [&](const MenuState& x, const MenuState& y) {
        return x.label == y.label
            && std::equal(x.items.begin(), x.items.end(), y.items.begin(), y.items.end(), sameItem);
    };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), sameMenu);
}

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
{
    setAcceptDrops(true);
}

void QtWindow::Apply(const WindowState& state)
{
    applying_ = true;
    setWindowTitle(QString::fromStdString(state.title));
    defaultButton_ = state.defaultButton;
    if (!frameApplied_) {
        if (state.flags & B_NOT_ZOOMABLE)
            setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    }
    if (state.flags & B_NOT_RESIZABLE) {
        setFixedSize(ToSize(state.frame.Width()), ToSize(state.frame.Height()));
    } else {
        setMinimumSize(ToSize(state.minWidth), ToSize(state.minHeight));
        setMaximumSize(ToSize(state.maxWidth), ToSize(state.maxHeight));
    }

    std::vector<std::string> present;
    for (const ViewState& view : state.views) {
        Place(view, Widgets(view));
        present.push_back(view.name);
    }
    for (auto it = views_.begin(); it != views_.end();) {
        if (std::find(present.begin(), present.end(), it->first) != present.end()) {
            ++it;
            continue;
        }
        for (QWidget* widget : { static_cast<QWidget*>(it->second.plain),
                 static_cast<QWidget*>(it->second.menuBar), static_cast<QWidget*>(it->second.label),
                 static_cast<QWidget*>(it->second.field), static_cast<QWidget*>(it->second.button) })
            if (widget) {
                viewOf_.erase(widget);
                delete widget;
            }
        it = views_.erase(it);
    }

    for (auto& [name, widgets] : views_)
        if (widgets.menuBar && !SameMenus(menus_, state.menus))
            BuildMenus(widgets.menuBar, state.menus);
    menus_ = state.menus;

    ApplyFrame(state);
    if (state.visible && !isVisible())
        show();
    else if (!state.visible && isVisible())
        hide();
    ApplyFocus(state.focus);
    applying_ = false;
}

QtWindow::ViewWidgets& QtWindow::Widgets(const ViewState& view)
{
    auto found = views_.find(view.name);
    if (found != views_.end() && found->second.kind == view.kind)
        return found->second;

    ViewWidgets& widgets = views_[view.name];
    widgets.kind = view.kind;
    widgets.textSerial = kNoSerial;
    const QString name = QString::fromStdString(view.name);
    const std::string viewName = view.name;
    switch (view.kind) {
    case ViewKind::MenuBar:
        widgets.menuBar = new QMenuBar(this);
        widgets.menuBar->setNativeMenuBar(false);
        widgets.menuBar->setObjectName(name);
        widgets.menuBar->show();
        menus_.clear(); // a new bar has no menus yet
        break;
    case ViewKind::TextControl:
        widgets.label = new QLabel(this);
        widgets.label->setObjectName(name + "Label");
        widgets.label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        widgets.field = new QLineEdit(this);
        widgets.field->setObjectName(name);
        // Qt cuts a field's text at 32767 characters unless told otherwise; the kit and the
        // interpreter take any length, so neither a long line nor a long answer is cut.
        widgets.field->setMaxLength(std::numeric_limits<int>::max());
        // A drop on the field loads the file like a drop on the window; it is not text.
        widgets.field->setAcceptDrops(false);
        widgets.label->setBuddy(widgets.field);
        connect(widgets.field, &QLineEdit::textEdited, this, [this, viewName](const QString& text) {
            // With the serial of the kit's text this field last took over, so the kit can
            // place what was typed ahead of an answer.
            const std::uint64_t base = views_[viewName].textSerial;
            input::EditText(id_, viewName, text.toStdString(), base == kNoSerial ? input::kAnyBase : base);
        });
        Watch(widgets.field, viewName);
        widgets.label->show();
        widgets.field->show();
        break;
    case ViewKind::Button:
        widgets.button = new QPushButton(this);
        widgets.button->setObjectName(name);
        widgets.button->setAutoDefault(false);
        connect(widgets.button, &QPushButton::clicked, this,
            [this, viewName] { input::PressButton(id_, viewName); });
        Watch(widgets.button, viewName);
        widgets.button->show();
        break;
    case ViewKind::Plain:
        widgets.plain = new QWidget(this);
        widgets.plain->setObjectName(name);
        widgets.plain->show();
        break;
    }
    return widgets;
}

void QtWindow::Watch(QWidget* child, const std::string& view)
{
    child->installEventFilter(this);
    viewOf_[child] = view;
}

void QtWindow::Place(const ViewState& view, ViewWidgets& widgets)
{
    const QRect frame = ToQt(view.frame);
    switch (view.kind) {
    case ViewKind::MenuBar:
        widgets.menuBar->setGeometry(frame);
        break;
    case ViewKind::TextControl: {
        const int divider = std::clamp(int(std::lround(view.divider)), 0, frame.width());
        widgets.label->setText(QString::fromStdString(view.label));
        widgets.label->setGeometry(frame.x(), frame.y(), divider, frame.height());
        widgets.field->setGeometry(frame.x() + divider, frame.y(), frame.width() - divider, frame.height());
        // A disabled field shows the program's text: it cannot be typed into, but it stays
        // fully legible and its text can be selected and copied.
        widgets.field->setReadOnly(!view.enabled);
        if (view.textSerial != widgets.textSerial) {
            widgets.textSerial = view.textSerial;
            widgets.field->setText(QString::fromStdString(view.text));
            if (!view.enabled)
                widgets.field->setCursorPosition(0);
        }
        break;
    }
    case ViewKind::Button:
        widgets.button->setGeometry(frame);
        widgets.button->setText(QString::fromStdString(view.label));
        widgets.button->setDefault(view.name == defaultButton_);
        widgets.button->setEnabled(view.enabled);
        break;
    case ViewKind::Plain:
        widgets.plain->setGeometry(frame);
        if (view.hasViewColor) {
            QPalette palette = widgets.plain->palette();
            palette.setColor(
                QPalette::Window, QColor(view.viewColor.red, view.viewColor.green, view.viewColor.blue));
            widgets.plain->setPalette(palette);
        }
        widgets.plain->setAutoFillBackground(view.hasViewColor);
        break;
    }
}

void QtWindow::BuildMenus(QMenuBar* bar, const std::vector<MenuState>& menus)
{
    bar->clear();
    for (size_t m = 0; m < menus.size(); ++m) {
        QMenu* menu = bar->addMenu(QString::fromStdString(menus[m].label));
        for (size_t i = 0; i < menus[m].items.size(); ++i) {
            const MenuItemState& item = menus[m].items[i];
            if (item.separator) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(QString::fromStdString(item.label));
            action->setEnabled(item.enabled);
            if (item.shortcut != 0) {
                // Shown in the menu and live while it is open; in the window the event
                // filter sends the key, so a focused line edit cannot swallow it.
                action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(std::toupper(item.shortcut))));
                action->setShortcutContext(Qt::WidgetShortcut);
            }
            connect(action, &QAction::triggered, this,
                [this, m, i] { input::ChooseMenuItem(id_, int(m), int(i)); });
        }
    }
}

void QtWindow::ApplyFrame(const WindowState& state)
{
    // The same serial means the kit took what was reported; a report it dropped comes back
    // as a newer serial.
    if (frameApplied_ && state.frameSerial == frameSerial_)
        return;
    frameApplied_ = true;
    frameSerial_ = state.frameSerial;
    shown_ = state.frame;
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
    setGeometry(ToQt(state.frame));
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
    if (found->second.field)
        found->second.field->setFocus(Qt::OtherFocusReason);
    else if (found->second.button)
        found->second.button->setFocus(Qt::OtherFocusReason);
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
        auto found = viewOf_.find(watched);
        if (found != viewOf_.end() && found->second != focus_)
            input::Focus(id_, found->second);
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
    // A maximized window is about to become a zoom; its size is the window manager's.
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    if (width() == ToSize(shown_.Width()) && height() == ToSize(shown_.Height()))
        return;
    shown_.right = shown_.left + float(width());
    shown_.bottom = shown_.top + float(height());
    input::ResizeWindow(id_, float(width()), float(height()), frameSerial_);
}

void QtWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    const QPoint where = geometry().topLeft();
    if (where.x() == int(std::lround(shown_.left)) && where.y() == int(std::lround(shown_.top)))
        return;
    shown_.OffsetTo(float(where.x()), float(where.y()));
    input::MoveWindow(id_, float(where.x()), float(where.y()), frameSerial_);
}

void QtWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !(windowState() & Qt::WindowMaximized))
        return;
    // The maximize button is the zoom box: the kit decides the frame, and a notice that
    // repeats only zooms again to the same frame.
    setWindowState(windowState() & ~Qt::WindowMaximized);
    input::PressZoomBox(id_);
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
