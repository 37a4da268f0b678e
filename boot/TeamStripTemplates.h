#pragma once
// The bomb mode's team strips on the match screen: the icon template, the Blue and Red strips
// (hidden until a round starts) and their authored colours.
#include <glm/vec4.hpp>

#include "core/JsonHelper.h"

namespace engine {
class GameObject;
}
class TeamPlayerIndicator;

namespace TeamStripTemplates {

inline constexpr const char* kIconTemplate = "match/TeamStripIcon";

struct Colors {
    glm::vec4 CounterTerroristColor{0.2f, 0.5f, 1.0f, 1.0f};
    glm::vec4 TerroristColor{1.0f, 0.3f, 0.2f, 1.0f};
    glm::vec4 DeadColor{0.4f, 0.4f, 0.4f, 1.0f};
    static auto JsonFields() {
        return JsonHelper::Fields(JsonHelper::Field("CounterTerroristColor", &Colors::CounterTerroristColor),
                                  JsonHelper::Field("TerroristColor", &Colors::TerroristColor),
                                  JsonHelper::Field("DeadColor", &Colors::DeadColor));
    }
    // Whether every component of the three colours is a finite number.
    bool Finite() const;
};

// The strips under the HUD, their icon template registered in the HUD's world.
TeamPlayerIndicator* Compose(engine::GameObject& hud, const Colors& colors);

}  // namespace TeamStripTemplates
