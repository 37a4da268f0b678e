#pragma once
// One entry of a HUD layout: which element, its anchors and its anchored position (z is always 0).
// A layout file holds one of these per line, as the shared JSON writer writes it.
#include <cstdint>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "core/JsonHelper.h"

struct HUDComponentData {
    int32_t UniqueId = 0;
    glm::vec3 AnchoredPosition{0.0f};
    glm::vec2 AnchoredMin{0.0f};
    glm::vec2 AnchoredMax{0.0f};

    bool operator==(const HUDComponentData&) const = default;

    static auto JsonFields() {
        return JsonHelper::Fields(JsonHelper::Field("UniqueId", &HUDComponentData::UniqueId),
                                  JsonHelper::Field("AnchoredPosition", &HUDComponentData::AnchoredPosition),
                                  JsonHelper::Field("AnchoredMin", &HUDComponentData::AnchoredMin),
                                  JsonHelper::Field("AnchoredMax", &HUDComponentData::AnchoredMax));
    }
};
