#pragma once
// One kit window as a top-level QWidget whose client area is the window's frame. Each view
// is a QtView of its kind (the menu bar, a text control, a button, a plain view), whose
// widgets are children of this window at the view's frame in window coordinates, in the
// units the application's font gives (QtUnits). What a
// person does goes to the kit through kit::input; the kit answers with a new state, which
// Apply shows. GUI thread only.

#include <QWidget>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kit/display/DisplayState.h"
#include "kit/display/ShownText.h"
#include "kit/qt/QtAnnouncer.h"
#include "kit/qt/QtView.h"
#include "kit/qt/QtWindowFrame.h"

namespace kit {

class QtTaskQueue;

class QtWindow final : public QWidget {
public:
    // `answers` is where the kit's new states for the window arrive.
    QtWindow(int32 id, const QtTaskQueue& answers);
    ~QtWindow() override;

    int32 Id() const { return id_; }
    // Shows `state`. The window's frame and a field's text are taken over only when the
    // program changed them (their serials grew), never over what a person is doing.
    void Apply(const WindowState& state);
    // Sends the keys that belong to the window (Enter, the menus' shortcuts) and the focus a
    // person gives `child` to the kit, as the view named `view`.
    void Watch(QWidget* child, const std::string& view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Places every view again, all of it, for a font or a palette that changed under the window.
    void Relayout();
    void OrderTabs(const WindowState& state);
    void ApplyFocus(const std::string& focus);
    // A new answer is said to a screen reader, while the focus stays where it is.
    void AnnounceAnswer(const WindowState& state);
    // Ctrl and a menu item's shortcut, or Enter: sends it to the kit. True when it was one.
    bool HandleKey(QKeyEvent* event);

    const int32 id_;
    const QtTaskQueue& answers_;
    QtUnits units_;
    QtWindowFrame frame_;
    WindowState state_; // as last shown
    std::map<std::string, std::unique_ptr<QtView>> views_; // by the view's name
    std::vector<MenuState> menus_; // whose shortcuts the window sends
    QtAnnouncer* announcer_; // a child of the window
    ShownText answer_; // of the view that shows the answers, as last announced
    std::string focus_; // as the kit last reported it
    // Where the focus is, as this display last told the kit or took it from the kit. A person
    // can move it on before the kit has answered the last move.
    std::string focusShown_;
};

} // namespace kit
