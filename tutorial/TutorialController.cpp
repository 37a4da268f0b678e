#include "tutorial/TutorialController.h"

namespace TorvexTutorial {

void TutorialController::Awake() {
    InitSingleton(this, true);
}

}  // namespace TorvexTutorial
