/*
 * Supplies a tutorial controller that counts as being in a tutorial from the start, by raising the
 * flag before the base class's Awake runs.
 */
#include "tests/backend/RunningTutorial.h"

#include "platform/engine/GameObject.h"

namespace torvex::test {
namespace {

class RunningTutorial : public TorvexTutorial::TutorialController {
protected:
    void Awake() override {
        m_isInTutorial = true;
        TutorialController::Awake();
    }
};

}  // namespace

engine::Ref<TorvexTutorial::TutorialController> AddRunningTutorial() {
    return engine::GameObject::Create("TutorialController")->AddComponent<RunningTutorial>();
}

}  // namespace torvex::test
