#include "kit/qt/QtMenuBarView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTimer>
#include <algorithm>
#include <cctype>

#include "kit/display/DisplayInput.h"
#include "kit/qt/QtMnemonics.h"
#include "kit/qt/QtWindow.h"

namespace kit {
namespace {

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

// Qt leaves a menu closed with Escape with the bar still holding the keys (a second Escape
// gives them back), though nothing shows it: what is typed next is lost and Enter opens the
// menu again. Once the menu has gone and no other took its place, the bar is left as that
// second Escape leaves it, with the focus where it was before.
void GiveTheKeysBack(QMenuBar* bar)
{
    if (QApplication::activePopupWidget() != nullptr || !bar->hasFocus())
        return;
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &escape);
}

// The application's style, with the bar's titles as tall as the bar. The kit's bar is taller
// than Qt's own at most fonts, and a style that rules a line under each title (Fusion) then
// drew one under "File" above the bar's own line at its bottom.
class TitlesFillTheBar final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
        const QWidget* widget) const override
    {
        QSize natural = QProxyStyle::sizeFromContents(type, option, size, widget);
        if (type == CT_MenuBarItem && widget != nullptr) {
            const int margins = 2
                * (pixelMetric(PM_MenuBarPanelWidth, nullptr, widget) + pixelMetric(PM_MenuBarVMargin, nullptr, widget));
            natural.setHeight(std::max(natural.height(), widget->height() - margins));
        }
        return natural;
    }
};

} // namespace

QtMenuBarView::QtMenuBarView(const std::string& name, QtWindow& window)
    : QtView(ViewKind::MenuBar)
    , window_(window.Id())
    , bar_(std::make_unique<QMenuBar>(&window))
{
    bar_->setNativeMenuBar(false);
    bar_->setObjectName(QString::fromStdString(name));
    // A style of the application's kind of its own (the proxy owns the style it wraps).
    if (QStyle* own = QStyleFactory::create(QApplication::style()->name())) {
        auto* style = new TitlesFillTheBar(own);
        style->setParent(bar_.get());
        bar_->setStyle(style);
    }
    bar_->show();
}

void QtMenuBarView::Place(const ViewState& view, const WindowState& window, const QtUnits& units)
{
    const QRect frame = units.Frame(view.frame);
    if (frame_ != frame)
        bar_->setGeometry(frame);
    frame_ = frame;
    if (!SameMenus(menus_, window.menus))
        Build(window.menus);
}

void QtMenuBarView::Build(const std::vector<MenuState>& menus)
{
    menus_ = menus;
    bar_->clear();
    // Alt and a title's letter opens its menu, and an item's letter chooses it there.
    QString titleLetters;
    for (size_t m = 0; m < menus.size(); ++m) {
        QMenu* menu = bar_->addMenu(WithMnemonic(menus[m].label, titleLetters));
        QObject::connect(menu, &QMenu::aboutToHide, bar_.get(),
            [bar = bar_.get()] { QTimer::singleShot(0, bar, [bar] { GiveTheKeysBack(bar); }); });
        QString itemLetters;
        for (size_t i = 0; i < menus[m].items.size(); ++i) {
            const MenuItemState& item = menus[m].items[i];
            if (item.separator) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(WithMnemonic(item.label, itemLetters));
            action->setEnabled(item.enabled);
            if (item.shortcut != 0) {
                // Shown in the menu and live while it is open; in the window the window's
                // event filter sends the key, so a focused line edit cannot swallow it.
                action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(std::toupper(item.shortcut))));
                action->setShortcutContext(Qt::WidgetShortcut);
            }
            QObject::connect(action, &QAction::triggered, bar_.get(),
                [id = window_, m, i] { input::ChooseMenuItem(id, int(m), int(i)); });
        }
    }
}

} // namespace kit
