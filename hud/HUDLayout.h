#pragma once
// The movable elements of the match screen as authored: each element's fixed id (from 1, so the
// zeroed record of a bad layout line moves nothing), the name of its widget among the screen's
// controls, and its authored rectangle. The match screen and the layout editor's copy of it are
// both laid out from it. Read from assets/hud/HUDLayout.json.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "core/JsonHelper.h"

struct HUDLayoutElement {
    int32_t UniqueId = 0;
    std::string Name;
    glm::vec2 AnchorMin{0.5f};
    glm::vec2 AnchorMax{0.5f};
    glm::vec2 AnchoredPosition{0.0f};
    glm::vec2 SizeDelta{100.0f};

    static auto JsonFields() {
        return JsonHelper::Fields(JsonHelper::Field("UniqueId", &HUDLayoutElement::UniqueId),
                                  JsonHelper::Field("Name", &HUDLayoutElement::Name),
                                  JsonHelper::Field("AnchorMin", &HUDLayoutElement::AnchorMin),
                                  JsonHelper::Field("AnchorMax", &HUDLayoutElement::AnchorMax),
                                  JsonHelper::Field("AnchoredPosition", &HUDLayoutElement::AnchoredPosition),
                                  JsonHelper::Field("SizeDelta", &HUDLayoutElement::SizeDelta));
    }
};

class HUDLayout {
public:
    static constexpr const char* kAsset = "hud/HUDLayout.json";

    std::vector<HUDLayoutElement> Elements;

    // The authored asset; throws std::runtime_error naming the file and the field that does not
    // read: ids from 1 and unique, names of widgets, anchors from 0 to 1, finite numbers.
    static HUDLayout Load();

    static auto JsonFields() { return JsonHelper::Fields(JsonHelper::Field("Elements", &HUDLayout::Elements)); }
};
