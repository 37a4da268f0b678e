/*
 * Converts materials to and from text by scanning one shared table, so both directions agree on
 * the spelling.
 */
#include "combat/MaterialTypes.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<MaterialTypes, std::string_view>, 12> kNames{{
    {MaterialTypes::Brick, "Brick"},
    {MaterialTypes::Concrete, "Concrete"},
    {MaterialTypes::Dirt, "Dirt"},
    {MaterialTypes::Foliage, "Foliage"},
    {MaterialTypes::Glass, "Glass"},
    {MaterialTypes::Metal, "Metal"},
    {MaterialTypes::Plaster, "Plaster"},
    {MaterialTypes::Rock, "Rock"},
    {MaterialTypes::Water, "Water"},
    {MaterialTypes::Wood, "Wood"},
    {MaterialTypes::Snow, "Snow"},
    {MaterialTypes::Sandstone, "Sandstone"},
}};

}  // namespace

// A value missing from the table becomes its decimal number, which ParseMaterialTypes does not
// read back.
std::string ToString(MaterialTypes value) {
    for (const auto& [material, name] : kNames) {
        if (material == value) return std::string(name);
    }
    return std::to_string(static_cast<int32_t>(value));
}

// The match is exact and case-sensitive: "Wood" is found, "wood" gives nullopt.
std::optional<MaterialTypes> ParseMaterialTypes(std::string_view name) {
    for (const auto& [material, text] : kNames) {
        if (text == name) return material;
    }
    return std::nullopt;
}
