/*
 * Numbers the two kinds of linked account, 0 and 1.
 */
#pragma once
#include <cstdint>

namespace PlayerService::Data {

enum class LinkedAccounts : int32_t {
    Google = 0,
    SocialNetwork = 1,
};

}  // namespace PlayerService::Data
