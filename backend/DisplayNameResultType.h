#pragma once
// The outcome of a display-name change. The positive codes are the backend's own error codes for
// a rejected name.
#include <cstdint>

enum class DisplayNameResultType : int32_t {
    Success = 0,
    UsernameNotAvailable = 1009,
    NameNotAvailable = 1058,
    InvalidPartnerResponse = 1193,
    ProfaneDisplayName = 1234,
    UndefiniedError = -1,
    StillProcessing = -2,
};
