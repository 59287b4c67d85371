#pragma once
// A kit view as the widgets of a QtWindow, one class for each kind of view. Each places its
// widgets from the view's state: every widget is a direct child of the window, at the view's
// frame in window coordinates, and goes when the view goes. A view keeps what it last set and
// sets only what changed: the window hands it every state, most of which (a keystroke's, an
// answer's) leave its frame, label and look as they were. GUI thread only.

#include <memory>

#include "kit/display/DisplayState.h"
#include "kit/qt/QtUnits.h"

class QWidget;

namespace kit {

class QtWindow;

class QtView {
public:
    virtual ~QtView() = default;
    QtView(const QtView&) = delete;
    QtView& operator=(const QtView&) = delete;

    // The widgets for the kind of `view`, on `window`.
    static std::unique_ptr<QtView> Make(const ViewState& view, QtWindow& window);

    ViewKind Kind() const { return kind_; }
    // Shows `view`'s state; `window` is the state it belongs to (its default button, its
    // menus, the colours behind the view); `units` turn its frame into pixels. Sets on the
    // widgets only what differs from what the last Place set.
    virtual void Place(const ViewState& view, const WindowState& window, const QtUnits& units) = 0;
    // The application's font or palette changed under the widgets: the next Place sets
    // everything again, as the first did.
    virtual void ForgetPlaced() = 0;
    // Where the keyboard focus goes when the kit gives it to this view; null when it takes none.
    virtual QWidget* FocusTarget() const { return nullptr; }

protected:
    explicit QtView(ViewKind kind)
        : kind_(kind)
    {
    }

private:
    const ViewKind kind_;
};

} // namespace kit
