#include "kit/qt/QtLineField.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionFrame>
#include <algorithm>

namespace kit {
namespace {

// The room QLineEdit leaves between its contents rectangle and the text, left and right.
constexpr int kTextMargin = 2;

} // namespace

QtLineField::QtLineField(QWidget* parent)
    : QLineEdit(parent)
{
    layout_.setCacheEnabled(true); // keep the shaped glyphs, which are the cost
    const auto restale = [this] {
        stale_ = true;
        ShowCaret();
    };
    connect(this, &QLineEdit::textChanged, this, restale);
    // QLineEdit repaints only the rectangles it would have drawn at, which the scroll moves.
    connect(this, &QLineEdit::cursorPositionChanged, this, [this] { ShowCaret(); });
    connect(this, &QLineEdit::selectionChanged, this, [this] { update(); });
    blink_.callOnTimeout(this, [this] {
        caretShown_ = !caretShown_;
        update();
    });
}

void QtLineField::LayOut()
{
    // displayText is the text as QLineEdit shows it (line separators as spaces, echo mode).
    layout_.clearLayout();
    layout_.setText(displayText());
    layout_.setFont(font());
    layout_.setPreeditArea(preedit_.isEmpty() ? -1 : cursorPosition(), preedit_);
    QTextOption option = layout_.textOption();
    option.setTextDirection(Direction());
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout_.setTextOption(option);
    layout_.beginLayout();
    layout_.createLine();
    layout_.endLayout();
    stale_ = false;
    ++layouts_;
}

Qt::LayoutDirection QtLineField::Direction() const
{
    // As QLineEdit takes it: from the text, so Arabic or Hebrew stands at the right and reads
    // from there; an empty field follows the widget.
    const QString& shown = layout_.text();
    if (shown.isEmpty())
        return layoutDirection();
    return shown.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
}

void QtLineField::paintEvent(QPaintEvent*)
{
    if (stale_)
        LayOut();
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    const QRect area
        = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this).marginsRemoved(textMargins());
    painter.setClipRect(area);

    const QFontMetrics metrics = fontMetrics();
    const QTextLine line = layout_.lineAt(0);
    const QRect lineRect(area.x() + kTextMargin, area.y() + (area.height() - metrics.height() + 1) / 2,
        area.width() - 2 * kTextMargin, metrics.height());
    const int caret = cursorPosition() + int(preedit_.size());
    // Scrolled as QLineEdit scrolls: only as far as keeps the cursor in view, and never so far
    // that room is left after the text's end.
    const int cursorX = qRound(line.cursorToX(caret));
    const int widthUsed = qRound(line.naturalTextWidth()) + 1;
    const Qt::Alignment align = QStyle::visualAlignment(Direction(), alignment());
    if (widthUsed <= lineRect.width())
        scroll_ = align & Qt::AlignRight ? widthUsed - lineRect.width() + 1
            : align & Qt::AlignHCenter  ? (widthUsed - lineRect.width()) / 2
                                        : 0;
    else if (cursorX - scroll_ >= lineRect.width())
        scroll_ = cursorX - lineRect.width() + 1;
    else if (cursorX - scroll_ < 0 && scroll_ < widthUsed)
        scroll_ = cursorX;
    else if (widthUsed - scroll_ < lineRect.width())
        scroll_ = widthUsed - lineRect.width() + 1;
    else
        scroll_ = std::max(0, scroll_);
    // The baseline stays where the font's puts it, whatever taller script the text holds.
    const QPointF origin = lineRect.topLeft() - QPoint(scroll_, qRound(line.ascent()) - metrics.ascent());

    const QPalette& colours = palette();
    QList<QTextLayout::FormatRange> selections;
    if (hasSelectedText()) {
        QTextLayout::FormatRange selected;
        selected.start = selectionStart();
        selected.length = selectionLength();
        selected.format.setBackground(colours.highlight());
        selected.format.setForeground(colours.highlightedText());
        selections.append(selected);
    }
    painter.setPen(colours.text().color());
    // QTextLayout draws from the kept glyphs and leaves out what falls outside the clip.
    layout_.draw(&painter, origin, selections, area);
    if (hasFocus() && !isReadOnly() && caretShown_)
        layout_.drawCursor(&painter, origin, caret, style()->pixelMetric(QStyle::PM_TextCursorWidth, &panel));
}

void QtLineField::keyPressEvent(QKeyEvent* event)
{
    constexpr QKeySequence::StandardKey kMarking[] = { QKeySequence::SelectNextChar,
        QKeySequence::SelectPreviousChar, QKeySequence::SelectNextWord, QKeySequence::SelectPreviousWord,
        QKeySequence::SelectStartOfLine, QKeySequence::SelectEndOfLine, QKeySequence::SelectStartOfBlock,
        QKeySequence::SelectEndOfBlock, QKeySequence::SelectStartOfDocument, QKeySequence::SelectEndOfDocument };
    const bool marks = std::any_of(std::begin(kMarking), std::end(kMarking),
        [event](QKeySequence::StandardKey key) { return event->matches(key); });
    if (!marks || !(event->modifiers() & Qt::ShiftModifier)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // The selection keeps the end the cursor is not at, as Qt's own marking move does; the
    // same key without Shift, from the cursor with nothing selected, moves where that would.
    const int cursor = cursorPosition();
    const int anchor = !hasSelectedText() ? cursor
        : cursor == selectionStart()      ? selectionStart() + selectionLength()
                                          : selectionStart();
    setCursorPosition(cursor);
    QKeyEvent move(event->type(), event->key(), event->modifiers() & ~Qt::ShiftModifier, event->text(),
        event->isAutoRepeat(), ushort(event->count()));
    QLineEdit::keyPressEvent(&move);
    event->setAccepted(move.isAccepted());
    setSelection(anchor, cursorPosition() - anchor);
    // On X, text selected by keys becomes the primary selection, as QLineEdit makes it.
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard->supportsSelection() && hasSelectedText() && echoMode() == QLineEdit::Normal)
        clipboard->setText(selectedText(), QClipboard::Selection);
}

void QtLineField::ShowCaret()
{
    // The caret shows at once after a move or an edit, then blinks at the desktop's rate.
    caretShown_ = true;
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (hasFocus() && flash > 0)
        blink_.start(flash / 2);
    update();
}

void QtLineField::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange)
        stale_ = true;
    QLineEdit::changeEvent(event);
}

void QtLineField::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    ShowCaret();
}

void QtLineField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    blink_.stop();
    update();
}

void QtLineField::inputMethodEvent(QInputMethodEvent* event)
{
    QLineEdit::inputMethodEvent(event);
    if (preedit_ != event->preeditString()) {
        preedit_ = event->preeditString();
        stale_ = true;
    }
    ShowCaret();
}

QVariant QtLineField::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // Where the input method puts its window: under the caret as this field shows it.
    QVariant answer = QLineEdit::inputMethodQuery(query);
    if (query == Qt::ImCursorRectangle || query == Qt::ImAnchorRectangle)
        return answer.toRect().translated(-scroll_, 0);
    return answer;
}

QMouseEvent QtLineField::Scrolled(const QMouseEvent& event) const
{
    return QMouseEvent(event.type(), event.position() + QPointF(scroll_, 0), event.scenePosition(),
        event.globalPosition(), event.button(), event.buttons(), event.modifiers(), event.pointingDevice());
}

void QtLineField::mousePressEvent(QMouseEvent* event)
{
    QMouseEvent scrolled = Scrolled(*event);
    QLineEdit::mousePressEvent(&scrolled);
    event->setAccepted(scrolled.isAccepted());
}

void QtLineField::mouseMoveEvent(QMouseEvent* event)
{
    QMouseEvent scrolled = Scrolled(*event);
    QLineEdit::mouseMoveEvent(&scrolled);
    event->setAccepted(scrolled.isAccepted());
}

void QtLineField::mouseReleaseEvent(QMouseEvent* event)
{
    QMouseEvent scrolled = Scrolled(*event);
    QLineEdit::mouseReleaseEvent(&scrolled);
    event->setAccepted(scrolled.isAccepted());
}

void QtLineField::mouseDoubleClickEvent(QMouseEvent* event)
{
    QMouseEvent scrolled = Scrolled(*event);
    QLineEdit::mouseDoubleClickEvent(&scrolled);
    event->setAccepted(scrolled.isAccepted());
}

} // namespace kit
