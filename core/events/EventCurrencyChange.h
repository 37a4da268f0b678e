#pragma once
#include <cstdint>
#include <memory>

#include "core/CustomEvent.h"
#include "core/EventPool.h"

// The in-match money changed.
class EventCurrencyChange : public CustomEvent {
public:
    static std::unique_ptr<EventCurrencyChange> Create(int32_t currentCurrency, int32_t changedAmount, bool isDeducted) {
        auto message = EventPool<EventCurrencyChange>::Create();
        message->m_currentCurrency = currentCurrency;
        message->m_changedAmount = changedAmount;
        message->m_isDeducted = isDeducted;
        return message;
    }

    int32_t CurrentCurrency() const { return m_currentCurrency; }
    int32_t ChangedAmount() const { return m_changedAmount; }
    bool IsDeducted() const { return m_isDeducted; }

private:
    int32_t m_currentCurrency = 0;
    int32_t m_changedAmount = 0;
    bool m_isDeducted = false;
};
