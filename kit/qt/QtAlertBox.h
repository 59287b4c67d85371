#pragma once
// One kit alert as a window-modal dialog: its title, icon, text and buttons in the kit's
// order. The text wraps (a long word too) and scrolls inside the box when the screen cannot
// hold it, so the buttons are always on the screen; it can be selected and copied. Enter
// presses the focused button (at first the last one), Escape the button the kit gives
// Escape, if any; a close from outside (the title bar's X, Alt+F4, its window destroyed by
// another program) answers the alert as the kit says a close does. Every answer goes to the kit through kit::input. GUI thread only.

#include <QDialog>
#include <QMessageBox>
#include <vector>

#include "kit/display/DisplayState.h"

class QTextEdit;
class QPushButton;

namespace kit {

class QtAlertBox final : public QDialog {
public:
    // `owner` is the window the box is modal to, or null for the whole application.
    QtAlertBox(const AlertState& alert, QWidget* owner);

    // The kit has closed the alert: hides the box without answering it.
    void CloseFromKit();

    // What a person reads in the box.
    QString Text() const;
    QMessageBox::Icon Icon() const { return icon_; }
    const std::vector<QPushButton*>& Buttons() const { return buttons_; }
    QTextEdit* TextView() const { return text_; }

    // Anything that closes the box without a button (the window manager's close request
    // arrives here through closeEvent) answers it as closed from outside.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Press(size_t button);
    // Sizes the text for the screen the box is shown on.
    void FitToScreen();

    const AlertState alert_;
    const QMessageBox::Icon icon_;
    QTextEdit* text_ = nullptr;
    std::vector<QPushButton*> buttons_;
    bool answered_ = false; // by a person, or the kit closed it
};

} // namespace kit
