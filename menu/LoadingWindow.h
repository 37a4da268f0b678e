#pragma once
// The blocking loading overlay of the menu: a title and a bar that eases towards the reported
// progress. It closes itself, with an error, 20 s after its last update, so a flow that stops
// reporting still gives the menu back.
#include <string>

#include "menu/WindowBase.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace UIWindowHandler::Torvex2::MainMenu {

class LoadingWindow : public WindowBase {
public:
    static constexpr float kSafeCheckSeconds = 20.0f;

    engine::Ref<ui::Text> _mainTitle;
    engine::Ref<ui::Image> _loadingImage;

    // The title becomes text; the target grows by percentage / 100 when additional, else it
    // only rises to it. Restarts the safety close. A non-finite percentage changes no target.
    void UpdateLoadingWindowData(const std::string& text, float percentage, bool additionalPercentage);
    float Target() const { return _fillingValuePercentageTarget; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void StartSafeCheckToClose();
    engine::Routine SafeCheckToClose();

    float _fillingValuePercentageTarget = 0.0f;
    engine::RoutineHandle _safeCheckToClose;
};

}  // namespace UIWindowHandler::Torvex2::MainMenu
