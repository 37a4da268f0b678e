#pragma once
// An authored surface tag of a model; kept for the data, read by nothing.
#include <cstdint>

#include "platform/engine/Component.h"

class MaterialType final : public engine::Component {
public:
    enum class MaterialTypeEnum : int32_t {
        Plaster = 0,
        Metall = 1,
        Folliage = 2,
        Rock = 3,
        Wood = 4,
        Brick = 5,
        Concrete = 6,
        Dirt = 7,
        Glass = 8,
        Water = 9,
    };

    MaterialType() = default;
    explicit MaterialType(MaterialTypeEnum type) : TypeOfMaterial(type) {}

    MaterialTypeEnum TypeOfMaterial = MaterialTypeEnum::Plaster;
};
