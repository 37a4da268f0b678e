/*
 * Fills the labels with version and id values, once at Start and again when a backend id is handed
 * to UpdateBackendText, which reaches the panel through the reference Awake stores.
 */
#include "menu/GameInfoPanel.h"

#include "backend/BackendLocalLayer.h"
#include "backend/CloudScript.h"
#include "core/GameSettings.h"
#include "platform/engine/Device.h"

GameInfoPanel::GameInfoPanel() = default;
GameInfoPanel::~GameInfoPanel() = default;

void GameInfoPanel::Awake() { s_instance() = this; }

void GameInfoPanel::Start() { UpdateText(); }

void GameInfoPanel::UpdateText() {
    SetText(_applicationVersionText, engine::Device::Current()->appVersion);
    const auto* cache = PlayerService::Local::BackendLocalLayer::TryInstance();
    if (cache && !cache->Id.empty()) SetText(_backendIdText, cache->Id);
    SetText(_serviceVersionsText,
            std::to_string(PlayerService::Data::CloudScript::ExecutionSettings::SpecificRevision) +
                GameSettings::networkVersion());
}

void GameInfoPanel::UpdateText(const std::string& id) {
    // The full refresh comes first because it may write the cached id, which the id passed in must
    // then replace.
    UpdateText();
    SetText(_backendIdText, id);
}

void GameInfoPanel::UpdateBackendText(const std::string& id) {
    if (GameInfoPanel* panel = Instance()) panel->UpdateText(id);
}

void GameInfoPanel::SetText(const engine::Ref<ui::Text>& text, const std::string& value) {
    // A value of "7" shows as ": 7".
    if (ui::Text* label = text.Get()) label->SetText(": " + value);
}
