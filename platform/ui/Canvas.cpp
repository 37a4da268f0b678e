/*
 * Defines the canvas's constructor and destructor, both with default behaviour.
 */
#include "platform/ui/Canvas.h"

namespace ui {

Canvas::Canvas() = default;
Canvas::~Canvas() = default;

}  // namespace ui
