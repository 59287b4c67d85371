#include "DisplayState.h"

namespace kit {

const ViewState* WindowState::View(const std::string& name) const
{
    for (const ViewState& view : views)
        if (view.name == name)
            return &view;
    return nullptr;
}

} // namespace kit
