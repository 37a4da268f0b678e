#pragma once
// The recharge state of a currency that refills over time ("ST").
#include <chrono>
#include <cstdint>

namespace platform::backend {

struct VirtualCurrencyRechargeTime {
    int32_t SecondsToRecharge = 0;  // until the next unit; 0 when the balance is at the maximum
    std::chrono::system_clock::time_point RechargeTime;  // when the next unit arrives (now when full)
    int32_t RechargeMax = 0;  // recharging stops at this balance
};

}  // namespace platform::backend
