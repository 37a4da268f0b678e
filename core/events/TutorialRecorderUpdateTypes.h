/*
 * Tells which tutorial progress change EventTutorialRecorderUpdate reports; SaveTutorial is its
 * zero default.
 */
#pragma once
#include <cstdint>

namespace TorvexTutorial {

enum class TutorialRecorderUpdateTypes : int32_t {
    SaveTutorial = 0,
    SaveStep = 1,
    LoadFromLocalLayer = 2,
};

}  // namespace TorvexTutorial
