#pragma once
// The top bar of the menu canvas: the local player's name, level, both currencies and flag, all
// from the local player-state cache. It refreshes when it starts, on every change of the cache
// and on a language change.
#include "platform/engine/Object.h"
#include "platform/engine/Script.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace PlayerService::Local {
class EventLocalLayerDataUpdate;
}

namespace UIWindowHandler::Torvex2::MainMenu::Extra {

class TopBar : public engine::Script {
public:
    engine::Ref<ui::Text> _playerNameText;
    engine::Ref<ui::Text> _playerLevel;
    engine::Ref<ui::Text> _hardCurrencyText;
    engine::Ref<ui::Text> _softCurrencyText;
    engine::Ref<ui::Image> _countryImage;

    void UpdateBar();
    void OnLocalLayerUpdate(PlayerService::Local::EventLocalLayerDataUpdate& message);

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    int m_languageListener = 0;
};

}  // namespace UIWindowHandler::Torvex2::MainMenu::Extra
