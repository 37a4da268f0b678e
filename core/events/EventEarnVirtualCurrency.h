#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/CustomEvent.h"
#include "core/EventPool.h"

// Currency was earned; the name is a CurrencyTypes name, the method an EarnType number.
class EventEarnVirtualCurrency : public CustomEvent {
public:
    static std::unique_ptr<EventEarnVirtualCurrency> Create(std::string_view currencyName,
                                                            int32_t value,
                                                            int32_t earnMethod) {
        auto message = EventPool<EventEarnVirtualCurrency>::Create();
        message->m_currencyName.assign(currencyName);
        message->m_value = value;
        message->m_earnMethod = earnMethod;
        return message;
    }

    const std::string& CurrencyName() const { return m_currencyName; }
    int32_t Value() const { return m_value; }
    int32_t EarnMethod() const { return m_earnMethod; }

private:
    std::string m_currencyName;
    int32_t m_value = 0;
    int32_t m_earnMethod = 0;
};
