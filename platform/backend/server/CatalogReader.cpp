/*
 * Looks up catalog items and reads their loosely typed data, answering unusable input with a null
 * pointer, an empty object or no value.
 */
#include "platform/backend/server/CatalogReader.h"

#include <charconv>
#include <limits>

namespace platform::backend {

const CatalogItem* CatalogReader::Find(const BackendContent::Catalog& catalog, std::string_view itemId) {
    for (const auto& item : catalog.Items) {
        if (item.ItemId == itemId) return &item;
    }
    return nullptr;
}

nlohmann::json CatalogReader::CustomData(const CatalogItem& item) {
    if (!item.CustomData) return nlohmann::json::object();
    // With exceptions off, malformed text parses to a discarded value, which is not an object and
    // so ends as the empty one.
    nlohmann::json data = nlohmann::json::parse(*item.CustomData, nullptr, false);
    return data.is_object() ? data : nlohmann::json::object();
}

std::optional<int64_t> CatalogReader::WholeNumber(const nlohmann::json& value) {
    if (value.is_number_integer()) {
        // Checked first, because a larger unsigned value would turn negative in the int64_t read
        // below.
        if (value.is_number_unsigned() && value.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
        return value.get<int64_t>();
    }
    if (value.is_string()) return WholeNumber(std::string_view(value.get_ref<const std::string&>()));
    return std::nullopt;
}

std::optional<int64_t> CatalogReader::WholeNumber(std::string_view text) {
    int64_t number = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, number);
    // The whole text must be consumed: "12" gives 12 and "-3" gives -3, while "12x", "+5", " 5"
    // and out-of-range numbers give none.
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return number;
}

}  // namespace platform::backend
