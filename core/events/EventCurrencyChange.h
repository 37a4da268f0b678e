/*
 * Reports a money change as balance, amount and direction flag; the two int32_t fields are told
 * apart only by position.
 */
#pragma once
#include <cstdint>

#include "core/PayloadEvent.h"

// The in-match money changed.
class EventCurrencyChange : public PayloadEvent<EventCurrencyChange, int32_t, int32_t, bool> {
public:
    int32_t CurrentCurrency() const { return Field<0>(); }
    int32_t ChangedAmount() const { return Field<1>(); }
    bool IsDeducted() const { return Field<2>(); }
};
