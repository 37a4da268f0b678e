/*
 * Builds the two team strips under the HUD and registers the icon prefab they name. The colours
 * come from the caller, who can test them with Colors::Finite first, as Compose does not check
 * them.
 */
#include "boot/TeamStripTemplates.h"

#include <cmath>

#include "hud/TeamPlayerIndicator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"

namespace TeamStripTemplates {

namespace {

void BuildIcon(engine::GameObject& root) {
    root.AddComponent<ui::RectTransform>();
    root.AddComponent<ui::Image>();
}

// Rejects NaN and infinity only; a component of 1.5 passes.
bool Finite(const glm::vec4& colour) {
    for (int i = 0; i < 4; ++i) {
        if (!std::isfinite(colour[i])) return false;
    }
    return true;
}

}  // namespace

bool Colors::Finite() const {
    // The namespace is spelled out because a plain Finite would find this member, which takes no
    // argument, and would not compile.
    return TeamStripTemplates::Finite(CounterTerroristColor) && TeamStripTemplates::Finite(TerroristColor) &&
           TeamStripTemplates::Finite(DeadColor);
}

TeamPlayerIndicator* Compose(engine::GameObject& hud, const Colors& colors) {
    hud.GetWorld().GetPrefabs().Register(kIconTemplate, &BuildIcon);
    engine::GameObject* root = ui::Widgets::Create("TeamPlayerIndicator", &hud);
    auto* strips = root->AddComponent<TeamPlayerIndicator>();
    strips->CounterTerroristColor = colors.CounterTerroristColor;
    strips->TerroristColor = colors.TerroristColor;
    strips->DeadColor = colors.DeadColor;
    strips->TeamAPanel = ui::Widgets::Create("TeamA", root, false)->GetTransform();
    strips->TeamBPanel = ui::Widgets::Create("TeamB", root, false)->GetTransform();
    // The strips hold only the template's name, which is why the builder is registered in the same
    // world above.
    strips->ImageTemplate = kIconTemplate;
    return strips;
}

}  // namespace TeamStripTemplates
