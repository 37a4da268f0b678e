#pragma once
// The root of a screen's widget tree. The screen shows while the canvas is enabled and its object
// active in the hierarchy.
#include "platform/engine/Component.h"

namespace ui {

class Canvas final : public engine::Component {
public:
    Canvas();
    ~Canvas() override;

    bool IsShown() const { return IsActiveAndEnabled(); }
};

}  // namespace ui
