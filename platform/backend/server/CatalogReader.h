#pragma once
// Lookups in the server's own catalog for the cloud scripts and purchases.
#include "platform/backend/CatalogItem.h"
#include "platform/backend/server/BackendContent.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::backend {

class CatalogReader {
public:
    CatalogReader() = delete;

    static const CatalogItem* Find(const BackendContent::Catalog& catalog, std::string_view itemId);
    // The item's custom data as a JSON object; an empty object when it has none or it is not one.
    static nlohmann::json CustomData(const CatalogItem& item);
    // A whole number written as a JSON number or as decimal text; none for anything else.
    static std::optional<int64_t> WholeNumber(const nlohmann::json& value);
    static std::optional<int64_t> WholeNumber(std::string_view text);
};

}  // namespace platform::backend
