#pragma once
// One kit window as a top-level QWidget whose client area is the window's frame. Each view
// is a child widget at its frame in window coordinates: the menu bar a QMenuBar, a text
// control a QLabel and a QLineEdit split at its divider, a button a QPushButton, a plain
// view with a colour a filled rectangle. What a person does goes to the kit through
// kit::input; the kit answers with a new state, which Apply shows. GUI thread only.

#include <QWidget>
#include <map>
#include <string>

#include "DisplayState.h"

class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;

namespace kit {

class QtWindow final : public QWidget {
public:
    explicit QtWindow(int32 id);

    int32 Id() const { return id_; }
    // Shows `state`. The window's frame and a field's text are taken over only when the
    // program changed them (their serials grew), never over what a person is doing.
    void Apply(const WindowState& state);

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
    struct ViewWidgets {
        ViewKind kind = ViewKind::Plain;
        QWidget* plain = nullptr;
        QMenuBar* menuBar = nullptr;
        QLabel* label = nullptr;
        QLineEdit* field = nullptr;
        QPushButton* button = nullptr;
        std::uint64_t textSerial = 0;
    };

    ViewWidgets& Widgets(const ViewState& view);
    void Place(const ViewState& view, ViewWidgets& widgets);
    void BuildMenus(QMenuBar* bar, const std::vector<MenuState>& menus);
    void ApplyFrame(const WindowState& state);
    void ApplyFocus(const std::string& focus);
    // Ctrl and a menu item's shortcut, or Enter: sends it to the kit. True when it was one.
    bool HandleKey(QKeyEvent* event);
    void Watch(QWidget* child, const std::string& view);

    const int32 id_;
    std::map<std::string, ViewWidgets> views_;
    std::map<QObject*, std::string> viewOf_; // a child widget's view name
    std::vector<MenuState> menus_;
    BRect shown_; // the frame as this display last took it over or reported it
    std::uint64_t frameSerial_ = 0;
    bool frameApplied_ = false;
    bool applying_ = false;
    std::string focus_; // as the kit last reported it
    std::string defaultButton_;
};

} // namespace kit
