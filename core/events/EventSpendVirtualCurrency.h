/*
 * Reports one purchase as item name, currency name and amount; the accessors read by position, so
 * their indexes must follow the template list.
 */
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/PayloadEvent.h"

// Currency was spent on an item.
class EventSpendVirtualCurrency
    : public PayloadEvent<EventSpendVirtualCurrency, std::string_view, std::string_view, int32_t> {
public:
    const std::string& ItemName() const { return Field<0>(); }
    const std::string& CurrencyName() const { return Field<1>(); }
    int32_t Value() const { return Field<2>(); }
};
