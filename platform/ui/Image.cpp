/*
 * Guards the fill amount; NaN is tested first because std::clamp would let it through.
 */
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

namespace ui {

Image::Image() = default;
Image::~Image() = default;

void Image::SetFillAmount(float amount) { m_fillAmount = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f); }

}  // namespace ui
