#pragma once
// One item of a catalog version, as authored in the catalog file.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <memory>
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
    // CustomData already parsed, when the client could parse it off the game thread (the local
    // backend's client does, on the server's thread); none when the text does not parse or the
    // transport hands over text only: the reader parses CustomData then.
    std::shared_ptr<const nlohmann::json> ParsedCustomData;
    std::optional<ConsumableData> Consumable;
    std::optional<BundleData> Bundle;
    bool IsStackable = false;
};

}  // namespace platform::backend
