#pragma once
// A purchase of a catalog item with virtual currency at the price the caller expects.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace platform::backend {

struct PurchaseItemRequest {
    std::string ItemId;
    std::string VirtualCurrency;
    int32_t Price = 0;
    std::string CatalogVersion;
    std::string RequestId;  // optional, see LinkDeviceRequest

    nlohmann::json ToJson() const {
        return {{"ItemId", ItemId}, {"VirtualCurrency", VirtualCurrency}, {"Price", Price},
                {"CatalogVersion", CatalogVersion}, {"RequestId", RequestId}};
    }
};

}  // namespace platform::backend
