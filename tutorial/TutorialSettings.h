#pragma once
// The chain of tutorials: every tutorial in the chain's default order and whether the player has
// finished it. The finished flags are run-time state, rebuilt from the backend at every launch by
// the progress recorder; they are never saved with the asset.
#include <memory>
#include <string>
#include <vector>

#include "core/JsonHelper.h"
#include "core/Settings.h"

namespace TorvexTutorial {

class TutorialData {
public:
    static constexpr const char* kTypeName = "TorvexTutorial::TutorialData";
    std::string TutorialKey;
    bool IsMainMenuOnly = false;
    std::string TutorialCategoryName;
    bool IsFinished = false;  // run-time only

    static auto JsonFields() {
        return JsonHelper::Fields(JsonHelper::Field("TutorialKey", &TutorialData::TutorialKey),
                                  JsonHelper::Field("IsMainMenuOnly", &TutorialData::IsMainMenuOnly),
                                  JsonHelper::Field("TutorialCategoryName", &TutorialData::TutorialCategoryName));
    }
};

class TutorialSettings : public Settings<TutorialSettings> {
public:
    static constexpr const char* kTypeName = "TorvexTutorial::TutorialSettings";

    std::vector<std::shared_ptr<TutorialData>> _tutorials;

    // The first tutorial with the key; none: logs "There is no such tutorial : " and the key.
    TutorialData* GetTutorial(const std::string& tutorialKey) const;
    // The same without the error, for a decision that only asks whether the tutorial is listed.
    TutorialData* FindTutorial(const std::string& tutorialKey) const;
    // The first unfinished tutorial of the chain; none when all are finished.
    TutorialData* GetLastTutorial() const;
    void ResetAllTutorials();
    void FinishAllTutorials();

    static auto JsonFields() { return JsonHelper::Fields(JsonHelper::Field("_tutorials", &TutorialSettings::_tutorials)); }
};

}  // namespace TorvexTutorial
