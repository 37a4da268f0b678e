#pragma once
// The bomb mode's pieces of the match scene: the planted bomb's template (a trigger tagged "C4"
// with the countdown, its light, model, sounds and explosion effect) and the bomb controls and
// texts on the match screen.
namespace engine {
class GameObject;
}
class DefuseUI;

namespace BombTemplates {

// The planted bomb's and its explosion effect's templates, in the world of the given object.
void Compose(engine::GameObject& match);
// The plant and defuse buttons, the progress bar, the round clock's bomb icon and the three texts.
void ComposeScreen(DefuseUI& controls, engine::GameObject& hud);

}  // namespace BombTemplates
