#pragma once
// One kit alert as a window-modal QMessageBox: its title, text and buttons in order, the
// warning or info icon, Enter on the last button and Escape on the alert's Escape button
// (none when it has none). A person's answer goes to the kit through input::AnswerAlert.
// GUI thread only.

#include <QMessageBox>
#include <vector>

#include "DisplayState.h"

namespace kit {

class QtAlertBox final : public QMessageBox {
public:
    // `owner` is the window the box is modal to, or null for the whole application.
    QtAlertBox(const AlertState& alert, QWidget* owner);

    // The kit has closed the alert: hides the box without answering it.
    void CloseFromKit();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Finished();

    const int32 id_;
    const int32 escapeButton_;
    std::vector<QPushButton*> buttons_;
    bool closedByKit_ = false;
};

} // namespace kit
