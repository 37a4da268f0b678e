#include "hud/RoomUI.h"

#include "backend/BackendLocalLayer.h"
#include "combat/AmmoData.h"
#include "combat/LocalInventoryManager.h"
#include "core/EventManager.h"
#include "hud/PickupPanel.h"
#include "core/GameSettings.h"
#include "core/SceneChangeHelper.h"
#include "core/ScriptLocalization.h"
#include "core/events/EventAimChange.h"
#include "hud/HitDetector.h"
#include "match/EloSettings.h"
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
    if (buttonNo < kFireButton || buttonNo > kMinimap || buttonNo == 5 || buttonNo == 6) return;
    const bool tutorial = Settings<GameModeSettings>::IsLoaded() && GameSettings::tutorial();
    if (tutorial && !tutorialOverride) return;
    // A hide still pending would undo a later show, and a late hide would repeat this one.
    if (buttonNo == kBuyMenuButton) RoomController::Instance()->StopHideBuyButton();
    m_buttons[buttonNo] = activate;
}

void RoomUI::ModifyControllers(bool activation) {
    if (activation) {
        for (const int32_t b : {kJumpButton, kCrouchButton, kSwitchWeaponButton, kMoveStick, kLookPad}) {
            ActivateButtons(b, true, false);
        }
    } else {
        for (const int32_t b : {kFireButton, kJumpButton, kCrouchButton, kSwitchWeaponButton, kMoveStick}) {
            ActivateButtons(b, false, false);
        }
    }
}

void RoomUI::DisableControllers() {
    for (const int32_t b : {kJumpButton, kSwitchWeaponButton, kCrouchButton, kPlantButton, kDefuseButton,
                            kAimButton, kFireButton, kMoveStick, kLookPad}) {
        m_buttons[b] = false;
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

void RoomUI::UpdateAmmoText(const AmmoData& ammo) {
    m_ammoText = ammo.Unlimited() ? std::string()
                                  : std::to_string(ammo.CurrentAmmoInClip()) + " / " + std::to_string(ammo.CurrentlyOwnedAmmo());
}

void RoomUI::StartWarmupToRoundStart(int32_t time) {
    if (m_warmupToRoundEnd) return;
    m_warmupToRoundEnd = true;
    m_warmupToRoundEndTime = std::to_string(time);
    if (_warmUpToRoundStart) StopRoutine(*_warmUpToRoundStart);
    _warmUpToRoundStart = StartRoutine(WarmUpToRoundStart(time));
}

engine::Routine RoomUI::WarmUpToRoundStart(int32_t time) {
    while (true) {
        --time;
        m_warmupToRoundEndTime = std::to_string(time);
        co_await engine::WaitForSeconds(1.0f);
        if (time <= 0) break;
    }
    m_warmupToRoundEnd = false;
}

void RoomUI::StopWarmUpToRoundStartCounter() {
    if (!_warmUpToRoundStart) return;
    StopRoutine(*_warmUpToRoundStart);
    m_warmupToRoundEnd = false;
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

void RoomUI::UpdateImage_WinScreen(int32_t gameStatus, bool isDefuse) {
    if (gameStatus == 0) {
        m_winImage = m_freeBanner = m_blueBanner = m_redBanner = false;
        m_scoreboardOpen = false;
        m_roundScoresPanel = true;
        return;
    }
    if (!m_showGameStatusPending) {
        m_showGameStatusPending = true;
        StartRoutine(ShowGameStatusAfterSec(gameStatus));
    }
    if (RoomController::Instance()->IsTutorialRoom) return;
    StartRoutine(ShowScoreboardAfterSec(gameStatus == 3 || gameStatus == 4 ? 0.0f : 3.0f, isDefuse));
}

engine::Routine RoomUI::ShowGameStatusAfterSec(int32_t gameStatus) {
    co_await engine::WaitForSeconds(3.0f);
    m_showGameStatusPending = false;
    switch (gameStatus) {
        case 1:
        case 2:
            m_winImage = true;
            m_blueBanner = gameStatus == 1;
            m_redBanner = gameStatus == 2;
            m_roundScoresPanel = false;
            break;
        case 3:
            m_winImage = true;
            m_freeBanner = true;
            m_freeBannerText = ScriptLocalization::Shared_General::Draw();
            m_roundScoresPanel = false;
            break;
        default:
            break;
    }
}

engine::Routine RoomUI::ShowScoreboardAfterSec(float seconds, bool isDefuse) {
    co_await engine::WaitForSeconds(seconds);
    m_freeBanner = false;
    if (isDefuse) co_return;
    m_winImage = false;
    m_scoreboardOpen = true;
}

void RoomUI::DeclareFFAWinner(const std::string& winnerName) {
    m_winImage = true;
    m_freeBannerText = winnerName.empty() ? ScriptLocalization::InGame_General::NoWinningPlayer()
                                          : winnerName + " " + ScriptLocalization::InGame_General::Won() + "\n\n";
    m_freeBanner = true;
    m_roundScoresPanel = false;
    if (RoomController::Instance()->IsTutorialRoom) return;
    StartRoutine(ShowScoreboardAfterSec(winnerName.empty() ? 0.0f : 3.0f, false));
}

void RoomUI::ChangePauseMenu(bool open) {
    if (!open) m_leaveRoomAttention = false;
    pauseMenuIsOpen = open;
}

void RoomUI::Click_PauseButton() {
    m_leaveRoomAttention = false;
    m_pauseMenuExitButton = true;
    ChangePauseMenu(true);
}

void RoomUI::Click_PauseMenu_ExitButton() { ChangePauseMenu(false); }

void RoomUI::JoinTeamFromPauseMenu(int32_t team, bool closeTeamSelection) {
    RoomController::Instance()->JoinedTeam(team);
    ChangePauseMenu(false);
    if (closeTeamSelection) ChangeTeamSelectionPanelActivation(false);
}

void RoomUI::Click_PauseMenu_CounterButton() { JoinTeamFromPauseMenu(1, true); }
void RoomUI::Click_PauseMenu_TeroristButton() { JoinTeamFromPauseMenu(2, true); }
void RoomUI::Click_PauseMenu_FFAJoinGameButton() { JoinTeamFromPauseMenu(1, false); }
void RoomUI::Click_PauseMenu_SpectatorButton() { JoinTeamFromPauseMenu(0, false); }
void RoomUI::Click_PauseMenu_LeaveRoomButton() { m_leaveRoomAttention = true; }

void RoomUI::TutorialSkipForAI() {
    if (engine::World::Get().Scenes().ActiveSceneIndex() == kTrainingScene) return;
    engine::Prefs::SetInt("SkipAI", 1);
}

void RoomUI::LeaveRoomButtonClick() {
    const bool botMatch = Settings<GameModeSettings>::IsLoaded() &&
                          Settings<GameModeSettings>::Instance().SelectedGameModeType() == GameModeTypes::AI;
    if (!botMatch) {
        const int32_t local = GameNetworkManager::Instance().LocalPlayerID();
        PlayerService::Local::BackendLocalLayer::Instance()->SetElo(
            Settings<EloSettings>::Instance().CalculatePlayerNewElo(local, true));
        GameSettings::CurrentDisconnectReason() = DisconnectReason::EarlyExit;
    }
    LeaveRoom();
}

void RoomUI::LeaveRoom() {
    ++m_leaveRoomCount;
    ChangePauseMenu(false);
    GameNetworkManager& network = GameNetworkManager::Instance();
    if (network.InRoom()) {
        engine::Log("leave room command");
        network.LeaveRoom();
        return;
    }
    engine::Log("disconnected");
    SceneChangeHelper::LoadScene(kMainMenuScene);
}

void RoomUI::SetPickupPanel(DroppedWeapon* droppedWeapon) {
    if (PickupPanel* panel = pickupPanel.Get()) panel->Init(droppedWeapon);
}

void RoomUI::DisablePickupPanel(int64_t weaponUniqueId) {
    if (PickupPanel* panel = pickupPanel.Get()) panel->Disable(weaponUniqueId);
}
