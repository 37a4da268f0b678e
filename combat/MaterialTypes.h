#pragma once
// Surface material of a hittable piece of the environment; chooses its decal and impact effect.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class MaterialTypes : int32_t {
    Brick = 0,
    Concrete = 1,
    Dirt = 2,
    Foliage = 3,
    Glass = 4,
    Metal = 5,
    Plaster = 6,
    Rock = 7,
    Water = 8,
    Wood = 9,
    Snow = 10,
    Sandstone = 11,
};

// The enumerator's name, or the decimal number for a value without one.
std::string ToString(MaterialTypes value);
// The value of an enumerator's exact name ("Brick"); none for any other text, so authored data
// with an unknown material can be refused by its loader.
std::optional<MaterialTypes> ParseMaterialTypes(std::string_view name);
