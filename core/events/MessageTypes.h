#pragma once
#include <cstdint>

// Who a chat line is for.
enum class MessageTypes : int32_t {
    All = 0,
    Team = 1,
};
