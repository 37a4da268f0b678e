#include "tutorial/TutorialController.h"

#include "core/EventManager.h"
#include "core/SceneChangeHelper.h"
#include "core/events/EventTutorialRecorderUpdate.h"
#include "network/NetworkConnectionHandler.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "tutorial/TutorialSettings.h"
#include "tutorial/TutorialStepConstraints.h"

namespace TorvexTutorial {

namespace {

constexpr int32_t kMainMenuSceneIndex = 2;

}  // namespace

TutorialController::~TutorialController() = default;

void TutorialController::Awake() {
    InitSingleton(this, true);
    if (Instance() != this) return;
    EventManager::RegisterHandler<EventTutorialRecorderUpdate, &TutorialController::OnTutorialRecorderUpdate>(this);
    m_registered = true;
}

void TutorialController::OnDestroy() {
    if (m_registered)
        EventManager::UnregisterHandler<EventTutorialRecorderUpdate>(this, &TutorialController::OnTutorialRecorderUpdate);
}

void TutorialController::OnTutorialRecorderUpdate(EventTutorialRecorderUpdate& message) {
    if (message.TutorialRecorderUpdateType != TutorialRecorderUpdateTypes::LoadFromLocalLayer) return;
    // The training level comes with its tutorial; a chain without it goes to the main menu.
    if (SceneChangeHelper::IsInLoading()) OpenMainMenu();
}

bool TutorialController::ShouldOpenMainMenuDirectly() const {
    const TutorialData* next = Settings<TutorialSettings>::Instance().GetLastTutorial();
    if (!next) return false;
    if (next->TutorialKey == TutorialStepConstraints::FirstPlay) return true;
    return next->TutorialKey == TutorialStepConstraints::SecondPlay && !engine::Prefs::HasKey(TutorialStepConstraints::SkipAI);
}

void TutorialController::OpenMainMenu() {
    if (ShouldOpenMainMenuDirectly()) {
        SceneChangeHelper::LoadScene(kMainMenuSceneIndex);
        return;
    }
    // A second decision while one is on its way waits for the first.
    if (_safeCheckForMainMenu.Running()) return;
    _safeCheckForMainMenu = StartRoutine(SafeCheckForOpenningMainMenu());
    const engine::Ref<TutorialController> self(this);
    NetworkConnectionHandler::Instance()->Connect([self] {
        TutorialController* controller = self.Get();
        // Once the fallback has loaded the menu, a late connection leaves the player where he is.
        if (!controller || !controller->_safeCheckForMainMenu.Running()) return;
        controller->StopRoutine(controller->_safeCheckForMainMenu);
        controller->_safeCheckForMainMenu = {};
        LoadMainMenuFromLoading();
    });
}

engine::Routine TutorialController::SafeCheckForOpenningMainMenu() {
    co_await engine::WaitForSeconds(kMainMenuFallback);
    engine::LogWarning("The room service is not connected after " + std::to_string(static_cast<int>(kMainMenuFallback)) +
                       " s; opening the main menu anyway");
    co_await engine::WaitForEndOfFrame();
    _safeCheckForMainMenu = {};
    LoadMainMenuFromLoading();
}

void TutorialController::LoadMainMenuFromLoading() {
    // The launch only takes the player out of the loading scene; wherever he went meanwhile he stays.
    if (SceneChangeHelper::IsInLoading()) SceneChangeHelper::LoadScene(kMainMenuSceneIndex);
}

}  // namespace TorvexTutorial
