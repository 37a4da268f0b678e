#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/PayloadEvent.h"

// Currency was earned; the name is a CurrencyTypes name, the method an EarnType number.
class EventEarnVirtualCurrency : public PayloadEvent<EventEarnVirtualCurrency, std::string_view, int32_t, int32_t> {
public:
    const std::string& CurrencyName() const { return Field<0>(); }
    int32_t Value() const { return Field<1>(); }
    int32_t EarnMethod() const { return Field<2>(); }
};
