/*
 * Turns a view's kind into its widget class, built with only the view's name and window; its state
 * waits for the caller's Place.
 */
#include "kit/qt/QtView.h"

#include "kit/qt/QtButtonView.h"
#include "kit/qt/QtMenuBarView.h"
#include "kit/qt/QtPlainView.h"
#include "kit/qt/QtTextControlView.h"

namespace kit {

std::unique_ptr<QtView> QtView::Make(const ViewState& view, QtWindow& window)
{
    switch (view.kind) {
    case ViewKind::MenuBar:
        return std::make_unique<QtMenuBarView>(view.name, window);
    case ViewKind::TextControl:
        return std::make_unique<QtTextControlView>(view.name, window);
    case ViewKind::Button:
        return std::make_unique<QtButtonView>(view.name, window);
    case ViewKind::Plain:
        // Shares the return below with any kind no case names, so the result is never null.
        break;
    }
    return std::make_unique<QtPlainView>(view.name, window);
}

} // namespace kit
