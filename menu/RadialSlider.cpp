/*
 * Limits a gauge's value once, then shows that same value as text and as fill.
 */
#include "menu/RadialSlider.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Culture.h"

void RadialSlider::SetValue(float value) {
    if (std::isnan(value)) value = MinValue;
    // std::clamp needs its lower bound first, so reversed bounds are put in order.
    _value = std::clamp(value, std::min(MinValue, MaxValue), std::max(MinValue, MaxValue));
    if (ui::Text* text = TargetText.Get()) text->SetText(ui::Culture::FormatNumber(_value, 2));
    if (ui::Image* image = TargetImage.Get()) {
        const float span = MaxValue - MinValue;
        // With bounds 0 and 200, a value of 50 fills 0.25.
        image->SetFillAmount(span > 0.0f ? (_value - MinValue) / span : 0.0f);
    }
}
