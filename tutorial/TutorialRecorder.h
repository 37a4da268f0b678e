#pragma once
// The persistent keeper of the player's tutorial progress. At every game-ready event it rebuilds
// which tutorials are finished from the player's backend user data, then tells the sequencer to
// decide where the player goes (EventTutorialRecorderUpdate, LoadFromLocalLayer).
#include <string>

#include "core/SingletonComponent.h"

class EventGameReadyToStart;

namespace TorvexTutorial {

class TutorialRecorder : public SingletonComponent<TutorialRecorder> {
public:
    void OnGameReadyToStart(EventGameReadyToStart& message);
    bool IsTutorialFinished(const std::string& tutorialKey) const;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    bool _resettedBefore = false;  // the flags are cleared once per run only
};

}  // namespace TorvexTutorial
