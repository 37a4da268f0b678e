/*
 * Ties the local player's match screen to what happens in the match. Timed work runs as routines:
 * the first frames set the screen up, each spawn restarts the shield countdown, and the buy button
 * can be hidden after a delay. The spawn shield and the buy button hide keep a handle so that a
 * new run replaces the old one. The team rules read currentRespawnTime, which SpawnManager writes
 * and where -1 means that no respawn is under way. Leaving is started by events or by the
 * application pause.
 */
#include "match/RoomController.h"

#include "combat/PlayerInventory.h"
#include "core/EventManager.h"
#include "core/GameSettings.h"
#include "core/ReachabilityStatus.h"
#include "core/SceneChangeHelper.h"
#include "core/events/EventNetworkStatusChange.h"
#include "core/events/EventPingDisconnectRequest.h"
#include "core/events/EventPlayerJoinTeam.h"
#include "match/BuyMenu.h"
#include "hud/DefuseUI.h"
#include "hud/HUDManager.h"
#include "hud/RoomUI.h"
#include "match/GameModeSettings.h"
#include "match/InGameController.h"
#include "match/PlayerStatManager.h"
#include "network/GameNetworkManager.h"
#include "network/PlayerNetwork.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/realtime/IRoomClient.h"
#include "platform/ui/Text.h"

namespace {

constexpr int32_t kMainMenuScene = 2;
const std::string kFullHealth = "100";

GameNetworkManager& Net() { return GameNetworkManager::Instance(); }

// Without loaded settings the match counts as team deathmatch, so the branches for FFA, DEFUSE, AI
// and TUTORIAL are not taken.
GameModeTypes SelectedType() {
    return Settings<GameModeSettings>::IsLoaded() ? Settings<GameModeSettings>::Instance().SelectedGameModeType()
                                                   : GameModeTypes::TDM;
}

GameModeBase* CurrentMode() { return InGameController::Instance()->CurrentGameMode(); }

}  // namespace

PlayerNetwork* RoomController::LocalPlayerNetwork() const { return Net().LocalPlayer(); }

void RoomController::Awake() {
    InitSingleton(this, false);
    ru = GetGameObject()->GetComponent<RoomUI>();
    bm = GetGameObject()->GetComponent<BuyMenu>();
    // The member has the same name as its class and hides it inside this controller, so the class
    // needs the leading colons.
    DefuseUI = GetGameObject()->GetComponent<::DefuseUI>();
    HUDManager = GetGameObject()->GetComponent<::HUDManager>();
}

void RoomController::Start() { StartRoutine(FirstFrames()); }

void RoomController::OnEnable() {
    EventManager::RegisterHandler<EventPingDisconnectRequest, &RoomController::OnPingDisconnectRequest>(this);
    EventManager::RegisterHandler<EventNetworkStatusChange, &RoomController::OnNetworkStatusChange>(this);
}

// Takes back exactly what OnEnable registered; a handler added there needs its counterpart here,
// or it would stay registered for a disabled controller.
void RoomController::OnDisable() {
    EventManager::UnregisterHandler<EventPingDisconnectRequest>(this, &RoomController::OnPingDisconnectRequest);
    EventManager::UnregisterHandler<EventNetworkStatusChange>(this, &RoomController::OnNetworkStatusChange);
}

// Works in two steps with frame ends between them: the texts are changed after the second, and the
// HUD positions are set up after the third, when the free-for-all holders are already switched
// off.
engine::Routine RoomController::FirstFrames() {
    timeToShield = 0;
    co_await engine::WaitForEndOfFrame();
    co_await engine::WaitForEndOfFrame();
    if (SelectedType() == GameModeTypes::FFA) {
        // No teams to score: the holders of both round-score texts go.
        for (ui::Text* score : {ru->roundCounterScoreText.Get(), ru->roundTerorScoreText.Get()}) {
            // The parent is switched off and not just the text, so whatever else it holds goes as
            // well. A text without a parent is left alone.
            if (engine::Transform* holder = score->GetTransform()->Parent()) holder->GetGameObject()->SetActive(false);
        }
    }
    ru->UpdateText_HP(kFullHealth, RoomUI::kWhite);
    co_await engine::WaitForEndOfFrame();
    HUDManager->InitHUDPositions();
}

// ---- team change and spawn

void RoomController::JoinedTeam(int32_t team) {
    // The event goes out whether or not an avatar exists. SpawnManager takes the local player's
    // team from it.
    EventManager::Send(EventPlayerJoinTeam::Create(PlayerJoinTeamData(Net().LocalPlayerID(), static_cast<PlayerTeam>(team))));
    // On a first join there is no avatar yet, so there is nothing to put away. The camera reset
    // comes before the session drops the avatar.
    if (LocalPlayerNetwork()) {
        ResetWelcomeCamera(true, true);
        Net().ClearLocalPlayer();
        // In bomb mode the Special slot is emptied on a team change, so its item does not go along
        // to the new team.
        if (SelectedType() == GameModeTypes::DEFUSE) {
            if (PlayerStats* local = PlayerStatManager::Instance()->LocalPlayerStats()) {
                local->Inventory().RemoveSlotAndItem(SlotTypes::Special);
            }
        }
    }
    ourTeam = team;
}

// An active welcome camera hides the minimap. Ending it shows the minimap, except in the tutorial
// room, and clears the round start warning.
void RoomController::ResetWelcomeCamera(bool active, bool /*force*/) {
    RoomUI* screen = ru.Get();
    if (!screen) return;
    screen->ActivateButtons(RoomUI::kMinimap, !IsTutorialRoom && !active, false);
    if (!active) screen->ChangeRoundStartWarningActivation(false);
}

void RoomController::FollowPlayer(int32_t /*killerId*/) {
    if (RoomUI* screen = ru.Get()) screen->ActivateButtons(RoomUI::kMinimap, false, false);
}

void RoomController::RoomSpawnOperations() {
    if (LocalPlayerNetwork()) ResetWelcomeCamera(false, true);
    // The old countdown is stopped first, since two running at once would both lower timeToShield
    // and it would run out too early. The new one starts before the screen is checked, so it also
    // runs without a screen.
    StopRoutine(m_shieldRoutine);
    m_shieldRoutine = StartRoutine(SpawnShield());
    RoomUI* screen = ru.Get();
    if (!screen) return;
    if (!IsTutorialRoom) screen->ChangeHealthPanelActivation(true);
    const GameModeBase* mode = CurrentMode();
    // Without a current mode the cash panel is hidden.
    screen->ChangeCashPanelActivation(mode && mode->BuyWeaponsWithCurrency());
    screen->UpdateText_RespawnTime(0);
    screen->UpdateText_HP(kFullHealth, RoomUI::kWhite);
    screen->isControllersDisabled = false;
}

// Counts down in timeToShield. With 3 the text shows 3, 2 and 1 for a second each and is then
// cleared.
engine::Routine RoomController::SpawnShield() {
    RoomUI* screen = ru.Get();
    if (!IsTutorialRoom && screen && screen->IsButtonActive(RoomUI::kBuyMenuButton) != true) {
        screen->ActivateButtons(RoomUI::kBuyMenuButton, true, false);
    }
    const GameModeBase* mode = CurrentMode();
    // Fractions are cut off, so 3.7 becomes 3. The tutorial room and a missing mode give 0, which
    // clears the text at once.
    timeToShield = IsTutorialRoom || !mode ? 0 : static_cast<int32_t>(mode->InvulnerabilityTime());
    while (true) {
        // Looked up again in each round, because the screen may have gone during the wait. The
        // countdown goes on without it.
        screen = ru.Get();
        if (timeToShield <= 0) {
            if (screen) screen->UpdateText_ShieldTimer("");
            co_return;
        }
        if (screen) screen->UpdateText_ShieldTimer(std::to_string(timeToShield));
        // Lowered before the wait, so during a second timeToShield is one less than the number on
        // the screen.
        --timeToShield;
        co_await engine::WaitForSeconds(1.0f);
    }
}

void RoomController::ActivateHUD() {
    RoomUI* screen = ru.Get();
    if (!screen) return;
    // The tutorial room starts with these controls hidden and skips the normal rules below.
    if (IsTutorialRoom) {
        for (const int32_t button : {RoomUI::kFireButton, RoomUI::kJumpButton, RoomUI::kCrouchButton,
                                     RoomUI::kSwitchWeaponButton, RoomUI::kLookPad, RoomUI::kMinimap}) {
            screen->ActivateButtons(button, false, false);
        }
        return;
    }
    for (const int32_t button : {RoomUI::kSwitchWeaponButton, RoomUI::kLookPad, RoomUI::kMinimap}) {
        screen->ActivateButtons(button, true, false);
    }
    // During the freeze these four are left as they are, not hidden; the call has to be repeated
    // after the freeze for them to appear.
    if (GameSettings::CurrentGameState() != GameStates::Freeze) {
        for (const int32_t button : {RoomUI::kFireButton, RoomUI::kJumpButton, RoomUI::kCrouchButton, RoomUI::kMoveStick}) {
            screen->ActivateButtons(button, true, false);
        }
    }
    for (const int32_t button : {RoomUI::kPlantButton, RoomUI::kDefuseButton, RoomUI::kCameraButton}) {
        screen->ActivateButtons(button, false, false);
    }
}

// Stopping the pending hide restarts the delay: a second call after 3 of 5 seconds hides the
// button 5 seconds after that call.
void RoomController::HideBuyButton(float seconds) {
    StopRoutine(_hideButtonRoutine);
    _hideButtonRoutine = StartRoutine(HideBuyButtonRoutine(seconds));
}

void RoomController::StopHideBuyButton() { StopRoutine(_hideButtonRoutine); }

engine::Routine RoomController::HideBuyButtonRoutine(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    // The screen is fetched after the wait, so one that went away in the meantime is simply
    // skipped.
    if (RoomUI* screen = ru.Get()) {
        screen->ActivateButtons(RoomUI::kBuyMenuButton, false, false);
        screen->ChangeBuyPanelActivation(false);
    }
}

// ---- team counts and selectability

int32_t RoomController::TeamACount() const {
    return PlayerStatManager::Instance()->GetSelectedTeamPlayerCount(PlayerTeam::BlueTeam);
}

int32_t RoomController::TeamBCount() const {
    return PlayerStatManager::Instance()->GetSelectedTeamPlayerCount(PlayerTeam::RedTeam);
}

bool RoomController::IsCounterTeamSelectable() const {
    const int32_t blue = TeamACount();
    const int32_t red = TeamBCount();
    const auto local = static_cast<PlayerTeam>(Net().LocalPlayerTeam());
    const bool respawning = currentRespawnTime != -1;
    // The smaller team is open to whoever is not in it yet: with 3 blue and 4 red, both a red
    // player and one without a team may choose blue.
    if (local != PlayerTeam::BlueTeam && blue < red) return true;
    // From here on the teams are level or blue is larger, and someone who already has a team may
    // not switch.
    if (local != PlayerTeam::None) return false;
    const int32_t winner = PlayerStatManager::Instance()->GetWinnerTeamByKillCount();
    // With level teams a new player may not join the side that leads by kills. If blue leads, only
    // red can be chosen; a result that is neither team leaves both open.
    return blue == red && winner != static_cast<int32_t>(PlayerTeam::BlueTeam) && !respawning;
}

bool RoomController::IsTerroristTeamSelectable() const {
    const int32_t blue = TeamACount();
    const int32_t red = TeamBCount();
    const auto local = static_cast<PlayerTeam>(Net().LocalPlayerTeam());
    const bool respawning = currentRespawnTime != -1;
    // With 4 blue and 3 red this is true while currentRespawnTime is -1 and false while it is,
    // say, 2.
    if (local != PlayerTeam::RedTeam && red < blue) return !respawning;
    if (local != PlayerTeam::None) return false;
    const int32_t winner = PlayerStatManager::Instance()->GetWinnerTeamByKillCount();
    return blue == red && winner != static_cast<int32_t>(PlayerTeam::RedTeam) && !respawning;
}

bool RoomController::IsFFAJoinGameInteractible() const {
    // JoinedTeam(0) puts ourTeam in the required state; its starting value of 1 does not pass.
    return SelectedType() == GameModeTypes::FFA && ourTeam == 0 && currentRespawnTime == -1;
}

// ---- leaving

void RoomController::DoLeftRoomJob() {
    // Once the match has ended, leaving this way does nothing, so a late network or pause event
    // cannot pull the player out of the results.
    if (GameSettings::CurrentGameState() == GameStates::GameEnd) return;
    if (RoomUI* screen = ru.Get()) screen->TutorialSkipForAI();
    SceneChangeHelper::LoadScene(kMainMenuScene);
}

void RoomController::OnPingDisconnectRequest(EventPingDisconnectRequest& message) {
    // The delay is passed by value, so the routine does not need the message after this handler
    // returns. No handle is kept, and a second request starts a second wait.
    StartRoutine(PingDisconnect(message.DisconnectIn()));
}

engine::Routine RoomController::PingDisconnect(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    // Set before LeaveRoom, so the reason is already in place when the leaving begins.
    GameSettings::CurrentDisconnectReason() = DisconnectReason::Ping;
    if (RoomUI* screen = ru.Get()) screen->LeaveRoom();
}

void RoomController::OnNetworkStatusChange(EventNetworkStatusChange& message) {
    // Only bot matches are left when the network is not verified; the other modes do not react to
    // this event.
    if (message.Status() != ReachabilityStatus::NetVerified && SelectedType() == GameModeTypes::AI) DoLeftRoomJob();
}

void RoomController::OnApplicationPause(bool /*paused*/) {
    // Both ways: a resume repeats what the pause did.
    if (!Net().IsMaster()) return;
    const realtime::IRoomClient* client = realtime::IRoomClient::Current();
    // Without a client the match counts as online, and the pause then leads to Disconnect.
    const bool offline = client && client->OfflineMode();
    // A master who is online disconnects. Offline he goes back to the main menu, except in the
    // tutorial, which carries on after the pause.
    if (!offline) {
        Net().Disconnect();
    } else if (SelectedType() != GameModeTypes::TUTORIAL) {
        DoLeftRoomJob();
    }
}
