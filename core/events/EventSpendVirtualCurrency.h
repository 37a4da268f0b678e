#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/CustomEvent.h"
#include "core/EventPool.h"

// Currency was spent on an item.
class EventSpendVirtualCurrency : public CustomEvent {
public:
    static std::unique_ptr<EventSpendVirtualCurrency> Create(std::string_view itemName,
                                                             std::string_view currencyName,
                                                             int32_t value) {
        auto message = EventPool<EventSpendVirtualCurrency>::Create();
        message->m_itemName.assign(itemName);
        message->m_currencyName.assign(currencyName);
        message->m_value = value;
        return message;
    }

    const std::string& ItemName() const { return m_itemName; }
    const std::string& CurrencyName() const { return m_currencyName; }
    int32_t Value() const { return m_value; }

private:
    std::string m_itemName;
    std::string m_currencyName;
    int32_t m_value = 0;
};
