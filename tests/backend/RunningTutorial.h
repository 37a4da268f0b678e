#pragma once
// A tutorial controller whose tutorial runs, for tests of what the game does during a tutorial.
#include "platform/engine/Object.h"
#include "tutorial/TutorialController.h"

namespace torvex::test {

// Adds it to a new object of the world; it becomes the controller's one instance.
engine::Ref<TorvexTutorial::TutorialController> AddRunningTutorial();

}  // namespace torvex::test
