/*
 * Answers the game-ready event by setting the finished flags in TutorialSettings from the
 * backend's local data. The update event goes out last, so its handlers already see the new flags.
 * No progress is kept here: IsTutorialFinished reads the same settings.
 */
#include "tutorial/TutorialRecorder.h"

#include "backend/BackendLocalLayer.h"
#include "core/EventManager.h"
#include "core/events/EventGameReadyToStart.h"
#include "core/events/EventTutorialRecorderUpdate.h"
#include "tutorial/TutorialSettings.h"
#include "tutorial/TutorialStepConstraints.h"

namespace TorvexTutorial {

void TutorialRecorder::Awake() {
    InitSingleton(this, true);
    // An instance that did not become the singleton must not listen, or each event would be
    // handled twice.
    if (Instance() != this) return;
    EventManager::RegisterHandler<EventGameReadyToStart, &TutorialRecorder::OnGameReadyToStart>(this);
}

void TutorialRecorder::OnDestroy() {
    EventManager::UnregisterHandler<EventGameReadyToStart>(this, &TutorialRecorder::OnGameReadyToStart);
}

void TutorialRecorder::OnGameReadyToStart(EventGameReadyToStart& /*message*/) {
    TutorialSettings& settings = Settings<TutorialSettings>::Instance();
    // Later events only add finished tutorials to those already marked.
    if (!_resettedBefore) {
        settings.ResetAllTutorials();
        _resettedBefore = true;
    }
    const auto* local = PlayerService::Local::BackendLocalLayer::Instance();
    if (local->IsTutorialFinished) settings.FinishAllTutorials();
    if (const auto* userData = local->PlayerCustomData()) {
        for (const auto& [key, record] : *userData) {
            if (key.find(TutorialStepConstraints::TutorialPrevix) == std::string::npos) continue;
            // The name is what follows the first ':' up to the next one.
            const size_t start = key.find(':') + 1;
            const size_t end = key.find(':', start);
            // "T:FirstPlay:2" gives start 2 and end 11, so nine characters, "FirstPlay";
            // "T:FirstPlay" has no second colon and is read to its end.
            const std::string name = key.substr(start, end == std::string::npos ? std::string::npos : end - start);
            // The key alone marks it finished, whatever the record holds; a name not in the chain
            // logs an error and is passed over.
            if (TutorialData* tutorial = settings.GetTutorial(name)) tutorial->IsFinished = true;
        }
    }
    EventManager::Send(EventTutorialRecorderUpdate::Create(TutorialRecorderUpdateTypes::LoadFromLocalLayer));
}

bool TutorialRecorder::IsTutorialFinished(const std::string& tutorialKey) const {
    const TutorialData* tutorial = Settings<TutorialSettings>::Instance().GetTutorial(tutorialKey);
    return tutorial && tutorial->IsFinished;
}

}  // namespace TorvexTutorial
