/*
 * Searches and flags the tutorials in chain order, skipping null entries; the chain keeps
 * ownership of the pointers handed out.
 */
#include "tutorial/TutorialSettings.h"

#include "platform/engine/Log.h"

namespace TorvexTutorial {

// const covers the list but not its entries, so callers can change the tutorial they get, as the
// recorder does with IsFinished.
TutorialData* TutorialSettings::FindTutorial(const std::string& tutorialKey) const {
    for (const auto& tutorial : _tutorials) {
        if (tutorial && tutorial->TutorialKey == tutorialKey) return tutorial.get();
    }
    return nullptr;
}

TutorialData* TutorialSettings::GetTutorial(const std::string& tutorialKey) const {
    TutorialData* tutorial = FindTutorial(tutorialKey);
    if (!tutorial) engine::LogError("There is no such tutorial : " + tutorialKey);
    return tutorial;
}

// Position decides: with flags true, false, true the second entry is returned.
TutorialData* TutorialSettings::GetLastTutorial() const {
    for (const auto& tutorial : _tutorials) {
        if (tutorial && !tutorial->IsFinished) return tutorial.get();
    }
    return nullptr;
}

void TutorialSettings::ResetAllTutorials() {
    for (const auto& tutorial : _tutorials) {
        if (tutorial) tutorial->IsFinished = false;
    }
}

void TutorialSettings::FinishAllTutorials() {
    for (const auto& tutorial : _tutorials) {
        if (tutorial) tutorial->IsFinished = true;
    }
}

}  // namespace TorvexTutorial
