#pragma once
// The balances of a player's backend record.
#include <cstdint>
#include <map>
#include <string>

namespace PlayerService::Data {

class IPlayerCurrencyData {
public:
    virtual ~IPlayerCurrencyData() = default;

    virtual int32_t HardCurrency() const = 0;
    virtual int32_t SoftCurrency() const = 0;
    virtual void InitializePlayerCurrencyData(const std::map<std::string, int32_t>& currencies) = 0;
};

}  // namespace PlayerService::Data
