/*
 * Defines the constructor and destructor, both defaulted, outside the header.
 */
#include "platform/ui/RectTransform.h"

namespace ui {

RectTransform::RectTransform() = default;
RectTransform::~RectTransform() = default;

}  // namespace ui
