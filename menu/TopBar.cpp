/*
 * Copies the local player's cached state into the labels and the flag of the top bar. UpdateBar
 * rewrites everything at once, and Start, the cache event and the language listener all lead to
 * it, so a new field needs adding only there. Both subscriptions last from OnEnable to OnDisable,
 * and a disabled bar doesn't react to changes.
 */
#include "menu/TopBar.h"

#include <string>

#include "backend/BackendLocalLayer.h"
#include "core/EventManager.h"
#include "core/ScriptTerms.h"
#include "core/events/EventLocalLayerDataUpdate.h"
#include "menu/FlagSettings.h"
#include "platform/services/Localization.h"

namespace UIWindowHandler::Torvex2::MainMenu::Extra {

namespace {

void SetText(const engine::Ref<ui::Text>& text, std::string value) {
    if (ui::Text* t = text.Get()) t->SetText(std::move(value));
}

}  // namespace

void TopBar::Start() { UpdateBar(); }

void TopBar::OnEnable() {
    // Each registration here needs its counterpart in OnDisable, or enabling the bar again would
    // add a second one.
    EventManager::RegisterHandler<PlayerService::Local::EventLocalLayerDataUpdate, &TopBar::OnLocalLayerUpdate>(this);
    // The listener holds a reference instead of this, so it can check that the bar still exists.
    const engine::Ref<TopBar> self(this);
    m_languageListener = platform::services::Localization::AddLanguageChangedListener([self] {
        if (TopBar* bar = self.Get()) bar->UpdateBar();
    });
}

void TopBar::OnDisable() {
    EventManager::UnregisterHandler<PlayerService::Local::EventLocalLayerDataUpdate>(this, &TopBar::OnLocalLayerUpdate);
    platform::services::Localization::RemoveLanguageChangedListener(m_languageListener);
    // Forgets the removed listener, so its id isn't used again.
    m_languageListener = 0;
}

void TopBar::OnLocalLayerUpdate(PlayerService::Local::EventLocalLayerDataUpdate& /*message*/) { UpdateBar(); }

void TopBar::UpdateBar() {
    const auto* local = PlayerService::Local::BackendLocalLayer::Instance();
    const auto balance = [local](CurrencyTypes type) {
        // A currency missing from the map shows as 0; find looks it up without adding an entry to
        // the cache.
        const auto it = local->PlayerCurrencies.find(type);
        return std::to_string(it == local->PlayerCurrencies.end() ? 0 : it->second);
    };
    SetText(_playerNameText, local->DisplayName());
    // The word is translated when the label is built, for example "Level 12" in English, so a
    // language change has to rebuild it.
    SetText(_playerLevel,
            platform::services::Localization::Translate(ScriptTerms::Shared_General::Level) + " " + std::to_string(local->Level));
    SetText(_hardCurrencyText, balance(CurrencyTypes::HardCurrency));
    SetText(_softCurrencyText, balance(CurrencyTypes::SoftCurrency));
    if (ui::Image* flag = _countryImage.Get()) flag->SetSpriteName(Settings<FlagSettings>::Instance().GetCountryFlag(local->Country));
}

}  // namespace UIWindowHandler::Torvex2::MainMenu::Extra
