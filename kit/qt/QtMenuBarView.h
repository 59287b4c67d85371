#pragma once
// A menu bar: a QMenuBar at its frame holding the window's menus, rebuilt when they change.
// Each item shows its shortcut as Ctrl and its key.

#include <QMenuBar>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/qt/QtView.h"

namespace kit {

class QtMenuBarView final : public QtView {
public:
    QtMenuBarView(const std::string& name, QtWindow& window);
    void Place(const ViewState& view, const WindowState& window, const QtUnits& units) override;
    void ForgetPlaced() override { frame_.reset(); }

private:
    void Build(const std::vector<MenuState>& menus);

    const int32 window_;
    std::unique_ptr<QMenuBar> bar_;
    std::vector<MenuState> menus_; // as the bar shows them
    std::optional<QRect> frame_; // as Place last set it
};

} // namespace kit
