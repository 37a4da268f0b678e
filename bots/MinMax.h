#pragma once
// A range of seconds or axis values an unattended player draws from.
#include <string>

#include "core/JsonHelper.h"

class MinMax {
public:
    float Min = 0.0f;
    float Max = 0.0f;

    // Uniform between Min and Max, both included.
    float GetRandom() const;

    // Throws std::runtime_error naming prefix + field when a bound is not finite, Min lies above
    // Max, or (nonNegative) a bound is below 0.
    void Validate(const std::string& field, bool nonNegative) const;

    static auto JsonFields() {
        return JsonHelper::Fields(JsonHelper::Field("Min", &MinMax::Min), JsonHelper::Field("Max", &MinMax::Max));
    }
};
