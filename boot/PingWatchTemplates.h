#pragma once
// The match scene's connection watch: the ping watch with its icon on the match screen, and the
// master switcher.
#include <memory>

namespace engine {
class GameObject;
}
class PingCheckerSettings;

namespace PingWatchTemplates {

// The icon under the HUD (before the HUD wakes), the watch and the switcher on roots of their own.
void Compose(engine::GameObject& hud, const std::shared_ptr<const PingCheckerSettings>& settings);

}  // namespace PingWatchTemplates
