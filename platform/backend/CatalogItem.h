#pragma once
// One item of a catalog version, as authored in the catalog file.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform::backend {

struct CatalogItem {
    struct ConsumableData {
        int32_t UsageCount = 0;
    };
    struct BundleData {
        std::vector<std::string> BundledItems;
        std::map<std::string, uint32_t> BundledVirtualCurrencies;
    };

    std::string ItemId;
    std::string ItemClass;
    std::string CatalogVersion;
    std::string DisplayName;
    std::string Description;
    std::map<std::string, uint32_t> VirtualCurrencyPrices;
    std::vector<std::string> Tags;
    std::optional<std::string> CustomData;  // JSON text
    std::optional<ConsumableData> Consumable;
    std::optional<BundleData> Bundle;
    bool IsStackable = false;
};

}  // namespace platform::backend
