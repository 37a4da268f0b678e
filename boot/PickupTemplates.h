#pragma once
// Dropped weapons in the match scene: one prefab per weapon that can lie in the world (a trigger
// tagged "Obtainable" around its model), their manager, and the match screen's pick-up panel.
namespace engine {
class GameObject;
}
class PickupDropManager;
class RoomUI;

namespace PickupTemplates {

// The manager on the match object, with a template for every weapon of the roster that can drop.
PickupDropManager* Compose(engine::GameObject& match);
// The hidden pick-up panel on the screen's view, held by the screen.
void ComposePanel(engine::GameObject& hud, RoomUI& screen);

}  // namespace PickupTemplates
