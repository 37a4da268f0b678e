#pragma once
#include "core/JsonHelper.h"
#include "core/Settings.h"

namespace TorvexTutorial {

class TutorialSettings : public Settings<TutorialSettings> {
public:
    static constexpr const char* kTypeName = "TorvexTutorial::TutorialSettings";
    static auto JsonFields() { return JsonHelper::Fields(); }
};

}  // namespace TorvexTutorial
