#pragma once
// The persistent tutorial sequencer. For now only what the menus and the chest unlock read:
// whether a tutorial is running.
#include "core/SingletonComponent.h"

namespace TorvexTutorial {

class TutorialController : public SingletonComponent<TutorialController> {
public:
    // True while a tutorial step is running.
    bool IsInTutorial() const { return m_isInTutorial; }

protected:
    void Awake() override;

    // Set by the sequencer as tutorial steps are entered and the tutorial completes.
    bool m_isInTutorial = false;
};

}  // namespace TorvexTutorial
