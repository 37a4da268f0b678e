#pragma once
#include <cstdint>

// Which of a skin's materials applies to a model.
enum class ViewType : int32_t {
    FirstPerson = 0,
    ThirdPerson = 1,
};
