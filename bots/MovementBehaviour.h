#pragma once
// Walks and looks around in a match: holds the move stick and drags the look pad towards values
// drawn anew after drawn delays; a look impulse fades out as its delay runs out.
#include <string>
#include <string_view>

#include "bots/AutoTesterBrain.h"
#include "bots/MinMax.h"

class MovementBehaviour : public AutoTesterBrain {
public:
    static constexpr const char* kTypeName = "MovementBehaviour";

    MinMax MovementXValue;
    MinMax MovementYValue;
    float MovementXLerpSpeed = 1.0f;
    float MovementYLerpSpeed = 1.0f;
    MinMax MovementXChangeDelay;
    MinMax MovementYChangeDelay;
    MinMax LookXValue;
    MinMax LookYValue;
    float LookXLerpSpeed = 1.0f;
    float LookYLerpSpeed = 1.0f;
    MinMax LookXChangeDelay;
    MinMax LookYChangeDelay;

    void Init(AutoTesterThinker& thinker) override;
    void Think(AutoTesterThinker& thinker) override;
    void Validate(const std::string& prefix) const override;

    static auto JsonFields() {
        using B = MovementBehaviour;
        return std::tuple_cat(AutoTesterBrain::JsonFields(),
                              JsonHelper::Fields(JsonHelper::Field("MovementXValue", &B::MovementXValue),
                                                 JsonHelper::Field("MovementYValue", &B::MovementYValue),
                                                 JsonHelper::Field("MovementXLerpSpeed", &B::MovementXLerpSpeed),
                                                 JsonHelper::Field("MovementYLerpSpeed", &B::MovementYLerpSpeed),
                                                 JsonHelper::Field("MovementXChangeDelay", &B::MovementXChangeDelay),
                                                 JsonHelper::Field("MovementYChangeDelay", &B::MovementYChangeDelay),
                                                 JsonHelper::Field("LookXValue", &B::LookXValue),
                                                 JsonHelper::Field("LookYValue", &B::LookYValue),
                                                 JsonHelper::Field("LookXLerpSpeed", &B::LookXLerpSpeed),
                                                 JsonHelper::Field("LookYLerpSpeed", &B::LookYLerpSpeed),
                                                 JsonHelper::Field("LookXChangeDelay", &B::LookXChangeDelay),
                                                 JsonHelper::Field("LookYChangeDelay", &B::LookYChangeDelay)));
    }

    // One axis as the memory and the asset describe it; initialKey is set for a decaying axis.
    struct Axis {
        std::string_view delayKey;
        std::string_view valueKey;
        std::string_view initialKey;
        const MinMax* delay;
        const MinMax* value;
        float lerpSpeed;
    };
    // The axis's value this frame, moving from current towards the remembered one; draws a new
    // delay and value once the delay has run out.
    float ProcessValue(AutoTesterThinker& thinker, const Axis& axis, float current);

private:
    void Draw(AutoTesterThinker& thinker, const Axis& axis);
    Axis MoveX() const;
    Axis MoveY() const;
    Axis LookX() const;
    Axis LookY() const;
};
