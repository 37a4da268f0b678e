#pragma once
// The persistent tutorial sequencer: decides at launch where the player goes once the progress
// recorder has rebuilt the finished tutorials, and tells the menus whether a tutorial is running.
//
// The launch goes to the main menu: at once when the next match is an offline bot match (the
// first unfinished tutorial is "FirstPlay", or "SecondPlay" while "SkipAI" is not saved), else
// once the room service is connected, or after kMainMenuFallback seconds when connecting takes
// longer (the attempt goes on). The training level is reached only through its tutorial, which
// the authored chain does not list yet, so it never holds up a launch.
#include "core/SingletonComponent.h"
#include "platform/engine/Routine.h"

class EventTutorialRecorderUpdate;

namespace TorvexTutorial {

class TutorialController : public SingletonComponent<TutorialController> {
public:
    static constexpr float kMainMenuFallback = 10.0f;

    ~TutorialController() override;

    // True while a tutorial step is running.
    bool IsInTutorial() const { return m_isInTutorial; }

    void OnTutorialRecorderUpdate(EventTutorialRecorderUpdate& message);
    void OpenMainMenu();
    // A connection or a fallback is on its way to the main menu.
    bool IsOpeningMainMenu() const { return _safeCheckForMainMenu.Running(); }

protected:
    void Awake() override;
    void OnDestroy() override;

    // Set by the sequencer as tutorial steps are entered and the tutorial completes.
    bool m_isInTutorial = false;

private:
    engine::Routine SafeCheckForOpenningMainMenu();
    bool ShouldOpenMainMenuDirectly() const;
    static void LoadMainMenuFromLoading();

    engine::RoutineHandle _safeCheckForMainMenu;
    bool m_registered = false;
};

}  // namespace TorvexTutorial
