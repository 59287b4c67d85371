#pragma once
// A one-line text field whose paint neither shapes nor measures its text again: a QLineEdit
// for the editing (cursor, selection, clipboard, undo, input methods, the accessibility text
// interface), drawn from a layout of its text that is shaped once per change and kept, the
// same pixels a QLineEdit draws.
// QLineEdit itself measures its whole text again on every paint, and for a colour font that
// means decoding every glyph's image again: with thousands of emoji in the field, each paint
// (a cursor blink) took a fraction of a second. Left aligned or following the text's
// direction; no placeholder text (the kit's fields have none). A key that grows the selection
// (Shift with an arrow, Home or End) is the same move made and then selected, since Qt's line
// control shapes its whole text again whenever such a key marks.

#include <QLineEdit>
#include <QTextLayout>
#include <QTimer>

namespace kit {

class QtLineField final : public QLineEdit {
public:
    explicit QtLineField(QWidget* parent);

    // How many times the field has shaped its text: once per change of text, font or input
    // method's preview, never for a paint.
    int Layouts() const { return layouts_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void LayOut();
    Qt::LayoutDirection Direction() const;
    void ShowCaret();
    // QLineEdit maps a point to a character as if its text were never scrolled (its own paint,
    // which scrolls it, never runs): the point moved by the scroll this field shows.
    QMouseEvent Scrolled(const QMouseEvent& event) const;

    QTextLayout layout_;
    bool stale_ = true;
    int layouts_ = 0;
    int scroll_ = 0; // how far the text's start stands left of the field's text area
    QString preedit_; // an input method's text being composed, shown at the cursor
    QTimer blink_;
    bool caretShown_ = true;
};

} // namespace kit
