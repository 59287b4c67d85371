#pragma once
// The bar of menus at the top of a window. It owns its menus; with `resizeToFit` its height
// becomes kit::kMenuBarHeight, so its bounds have their final height once it is added.

#include <memory>
#include <vector>

#include "kit/interface/Menu.h"
#include "kit/interface/View.h"

class BMenuBar : public BView {
public:
    BMenuBar(BRect frame, const char* name, uint32 resizingMode = B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP,
        menu_layout layout = B_ITEMS_IN_ROW, bool resizeToFit = true);

    // Add menus before the window is shown.
    bool AddItem(BMenu* menu);
    int32 CountMenus() const { return int32(menus_.size()); }
    BMenu* MenuAt(int32 index) const;
    // The item chosen by Command and the key (either case), or null.
    BMenuItem* FindShortcut(char key) const;

    kit::ViewKind Kind() const override { return kit::ViewKind::MenuBar; }
    void FillMenus(std::vector<kit::MenuState>& menus) const;

private:
    std::vector<std::unique_ptr<BMenu>> menus_;
};
