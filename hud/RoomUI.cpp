#include "hud/RoomUI.h"

#include "combat/LocalInventoryManager.h"
#include "core/EventManager.h"
#include "core/GameSettings.h"
#include "core/SceneChangeHelper.h"
#include "core/events/EventAimChange.h"
#include "hud/HitDetector.h"
#include "match/GameModeSettings.h"
#include "match/RoomController.h"
#include "network/GameNetworkManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"

namespace {
constexpr int32_t kMainMenuScene = 2;
constexpr int32_t kTrainingScene = 8;
}  // namespace

void RoomUI::ActivateButtons(int32_t buttonNo, bool activate, bool tutorialOverride) {
    const bool tutorial = Settings<GameModeSettings>::IsLoaded() && GameSettings::tutorial();
    if (tutorial && !tutorialOverride) return;
    m_buttons[buttonNo] = activate;
    if (buttonNo == kBuyMenuButton && activate) {
        RoomController::Instance()->StopHideBuyButton();
    }
}

void RoomUI::Aim() {
    LocalInventoryManager* manager = LocalInventoryManager::Instance();
    manager->IsAiming = !manager->IsAiming;
    EventManager::Send(EventAimChange::Create(manager->IsAiming));
    manager->SetIsScopeAutoClosed(false);
}

std::optional<bool> RoomUI::IsButtonActive(int32_t buttonNo) const {
    const auto it = m_buttons.find(buttonNo);
    if (it == m_buttons.end()) return std::nullopt;
    return it->second;
}

void RoomUI::UpdateText_RoundTime(const std::string& text, const glm::vec4& color) {
    m_roundTimeText = text;
    m_roundTimeColor = color;
}

void RoomUI::UpdateText_RespawnTime(int32_t time) {
    if (time > 0) {
        m_roundTimeShown = false;
        m_respawnTimeText = std::to_string(time);
        m_respawnTimeShown = true;
    } else {
        m_respawnTimeText.clear();
        m_respawnTimeShown = false;
        m_roundTimeShown = true;
    }
}

void RoomUI::UpdateText_HP(const std::string& text, const glm::vec4& color) {
    m_hpColor = color;
    m_hpText = text;
}

void RoomUI::ActiveHitDetector(int32_t shooterId, bool selfDamage) {
    const GameNetworkManager& session = GameNetworkManager::Instance();
    if (!session.IsNetworkPlayerExist(shooterId)) return;
    ::HitDetector* marker = HitDetector.Get();
    if (!marker) return;
    const auto it = session.AllTransformList.find(shooterId);
    marker->Active(it != session.AllTransformList.end() ? it->second.Get() : nullptr, selfDamage, shooterId);
}

void RoomUI::UpdateText_ShieldTimer(const std::string& text) {
    m_shieldTimerText = text;
    m_shieldAreaShown = !text.empty();
}

void RoomUI::UpdateImage_WinScreen(int32_t gameStatus, bool show) {
    if (show) {
        m_winScreen = gameStatus;
    } else {
        m_winScreen.reset();
    }
}

void RoomUI::TutorialSkipForAI() {
    if (engine::World::Get().Scenes().ActiveSceneIndex() == kTrainingScene) return;
    engine::Prefs::SetInt("SkipAI", 1);
}

void RoomUI::LeaveRoom() {
    ++m_leaveRoomCount;
    GameNetworkManager& network = GameNetworkManager::Instance();
    if (network.InRoom()) {
        engine::Log("leave room command");
        network.LeaveRoom();
        return;
    }
    engine::Log("disconnected");
    SceneChangeHelper::LoadScene(kMainMenuScene);
}
