#include "kit/qt/QtTextControlView.h"

#include <QApplication>
#include <QKeySequence>
#include <algorithm>
#include <functional>
#include <limits>
#include <optional>

#include "kit/qt/QtContrast.h"
#include "kit/qt/QtEnterKey.h"
#include "kit/qt/QtMnemonics.h"
#include "kit/qt/QtWindow.h"

namespace kit {
namespace {

// The colour of the nearest view behind `view` that fills itself, if any.
std::optional<QColor> Backdrop(const ViewState& view, const WindowState& window)
{
    for (int parent = view.parent; parent >= 0 && size_t(parent) < window.views.size();) {
        const ViewState& behind = window.views[size_t(parent)];
        if (behind.hasViewColor)
            return QColor(behind.viewColor.red, behind.viewColor.green, behind.viewColor.blue);
        if (behind.parent >= parent)
            break; // parents come first: anything else is not a chain
        parent = behind.parent;
    }
    return std::nullopt;
}

// Hands the field's key presses to `keys` first, and tells `themeChanged` when the field's
// colours change (the theme's, which it follows, or its own).
class FieldWatcher final : public QObject {
public:
    FieldWatcher(std::function<bool(QKeyEvent*)> keys, std::function<void()> themeChanged)
        : keys_(std::move(keys))
        , themeChanged_(std::move(themeChanged))
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::PaletteChange)
            themeChanged_();
        return event->type() == QEvent::KeyPress && keys_(static_cast<QKeyEvent*>(event));
    }

private:
    std::function<bool(QKeyEvent*)> keys_;
    std::function<void()> themeChanged_;
};

} // namespace

QtTextControlView::QtTextControlView(const std::string& name, QtWindow& window)
    : QtView(ViewKind::TextControl)
    , label_(std::make_unique<QLabel>(&window))
    , field_(std::make_unique<QtLineField>(&window))
{
    const QString objectName = QString::fromStdString(name);
    label_->setObjectName(objectName + "Label");
    label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    field_->setObjectName(objectName);
    // Qt cuts a field's text at 32767 characters unless told otherwise; the kit and the
    // interpreter take any length, so neither a long line nor a long answer is cut.
    field_->setMaxLength(std::numeric_limits<int>::max());
    // A drop on the field loads the file like a drop on the window; it is not text.
    field_->setAcceptDrops(false);
    label_->setBuddy(field_.get());
    const int32 id = window.Id();
    // Every change but the ones Place makes is the person's: typing, and also text put there
    // through the accessibility interface (an on-screen keyboard, speech input), which Qt sets
    // without a textEdited.
    QObject::connect(
        field_.get(), &QLineEdit::textChanged, field_.get(), [this, id, name](const QString& text) {
            if (!showingKitText_)
                shown_.SendEdit(id, name, text.toStdString());
        });
    window.Watch(field_.get(), name);
    // Installed after the window's own filter, so it sees a key first and can move the focus
    // before the window acts on Enter.
    keys_ = std::make_unique<FieldWatcher>([this](QKeyEvent* event) { return PassOn(event); },
        [this] {
            if (readOnlyShown_)
                ShowReadOnly(*readOnlyShown_);
        });
    field_->installEventFilter(keys_.get());
    label_->show();
    field_->show();
}

void QtTextControlView::Place(const ViewState& view, const WindowState& window, const QtUnits& units)
{
    const QRect frame = units.Frame(view.frame);
    const int split = std::clamp(
        units.Coordinate(view.frame.left + view.divider), frame.left(), frame.left() + frame.width());
    const Placed now { frame, split, view.label, Backdrop(view, window), view.enabled };
    const bool first = !placed_.has_value();
    if (first || placed_->label != now.label)
        label_->setText(Literal(view.label));
    if (first || placed_->backdrop != now.backdrop)
        ShowLabelOn(now.backdrop);
    if (first || placed_->frame != frame || placed_->split != split) {
        label_->setGeometry(frame.x(), frame.y(), split - frame.x(), frame.height());
        field_->setGeometry(split, frame.y(), frame.x() + frame.width() - split, frame.height());
    }
    if (first || placed_->enabled != now.enabled) {
        // A disabled field shows the program's text: it cannot be typed into, but it stays
        // fully legible and its text can be selected and copied.
        field_->setReadOnly(!view.enabled);
        ShowReadOnly(!view.enabled);
    }
    placed_ = now;
    if (shown_.Take(view)) {
        showingKitText_ = true;
        field_->setText(QString::fromStdString(view.text));
        showingKitText_ = false;
        if (!view.enabled)
            field_->setCursorPosition(0);
    }
}

void QtTextControlView::ShowReadOnly(bool readOnly)
{
    // The theme's look for text that is shown, not edited: its window colours, inside the
    // field's frame, so the answer does not read as a second place to type. Only those two
    // roles are the field's own; every other follows the theme, so a change of theme reaches
    // the field (PaletteChange) and its two are taken from the new theme here.
    QPalette palette;
    const QPalette theme = QApplication::palette(field_.get());
    constexpr QPalette::ColorGroup kGroups[] = { QPalette::Active, QPalette::Inactive, QPalette::Disabled };
    if (readOnly)
        for (QPalette::ColorGroup group : kGroups) {
            palette.setColor(group, QPalette::Base, theme.color(group, QPalette::Window));
            palette.setColor(group, QPalette::Text, theme.color(group, QPalette::WindowText));
        }
    const QPalette& shown = field_->palette();
    const bool same = readOnlyShown_ == readOnly && shown.resolveMask() == palette.resolveMask()
        && std::all_of(std::begin(kGroups), std::end(kGroups), [&](QPalette::ColorGroup group) {
               return !readOnly
                   || (shown.color(group, QPalette::Base) == palette.color(group, QPalette::Base)
                       && shown.color(group, QPalette::Text) == palette.color(group, QPalette::Text));
           });
    if (same)
        return; // also what ends the PaletteChange that setPalette sends
    readOnlyShown_ = readOnly;
    field_->setPalette(palette);
}

bool QtTextControlView::PassOn(QKeyEvent* event)
{
    if (!field_->isReadOnly())
        return false;
    const Qt::KeyboardModifiers modifiers
        = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool enter = IsEnter(*event);
    const bool paste = event->matches(QKeySequence::Paste);
    const bool types = modifiers == 0 && !event->text().isEmpty() && event->text().at(0).isPrint();
    if (!enter && !paste && !types)
        return false;
    // The field that takes typing: the first one in the window that can be typed into.
    QLineEdit* typing = nullptr;
    for (QLineEdit* field : field_->parentWidget()->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly))
        if (!field->isReadOnly() && field->isEnabled() && field->isVisible()) {
            typing = field;
            break;
        }
    if (typing == nullptr)
        return false;
    typing->setFocus(Qt::OtherFocusReason);
    if (enter)
        return false; // the window presses its default button, now with the focus moved
    typing->end(false);
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(),
        ushort(event->count()));
    QCoreApplication::sendEvent(typing, &copy);
    return true;
}

void QtTextControlView::ShowLabelOn(const std::optional<QColor>& backdrop)
{
    // The label stands on the program's colour, not on the theme's: it takes the theme's text
    // colour only where that can be read there.
    QPalette palette = QApplication::palette(label_.get());
    if (backdrop)
        for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
            palette.setColor(group, QPalette::WindowText,
                ReadableOn(*backdrop, palette.color(group, QPalette::WindowText)));
    label_->setPalette(palette);
}

} // namespace kit
