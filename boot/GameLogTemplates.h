#pragma once
// The match screen's event and chat feeds: the line templates (registered as prefabs) and the
// feed manager with its two line parents under the HUD.
#include <memory>

class GameLogManager;
class GameLogManagerSettings;

namespace engine {
class GameObject;
class Prefabs;
}  // namespace engine

namespace GameLogTemplates {

inline constexpr const char* kLogItem = "hud/LogItem";
inline constexpr const char* kChatLogItem = "hud/ChatLogItem";

void Register(engine::Prefabs& prefabs);
// The manager under the HUD with the settings; its lines come from the settings' templates.
GameLogManager* Compose(engine::GameObject& hud, std::shared_ptr<GameLogManagerSettings> settings);

}  // namespace GameLogTemplates
