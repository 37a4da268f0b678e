#pragma once
// A round gauge: a value kept within its bounds, written with two decimals and shown as the
// filled share of its image.
#include "platform/engine/Object.h"
#include "platform/engine/Script.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

class RadialSlider : public engine::Script {
public:
    engine::Ref<ui::Image> TargetImage;
    engine::Ref<ui::Text> TargetText;
    float MinValue = 0.0f;
    float MaxValue = 100.0f;

    float Value() const { return _value; }
    // Clamped to the bounds; not-a-number counts as the lower bound.
    void SetValue(float value);

private:
    float _value = 0.0f;
};
