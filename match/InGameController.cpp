/*
 * Drives one match on this client: it clones the selected mode, brings the local player in, and
 * turns each applied game state into mode calls, clocks and screen updates. Awake makes the mode
 * copy, the local join event starts JoinRoutine, and from then on EventGameStateChange decides
 * what runs. Handlers and clocks ask the mode for the next state, while AttemptToMoveToGameState
 * holds a single request slot that lets the master act and has other clients remember the target
 * in case they become master. The freeze and round clocks count from network time, not from local
 * ticks.
 */
#include "match/InGameController.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "backend/BackendLocalLayer.h"
#include "combat/WeaponsSettings.h"
#include "core/EventManager.h"
#include "core/GameSettings.h"
#include "core/Ruvelle_Library.h"
#include "core/Utility.h"
#include "core/events/EventGameStateChange.h"
#include "core/events/EventLoadingProgress.h"
#include "core/events/EventMasterChange.h"
#include "core/events/EventPlayerJoinRoom.h"
#include "hud/RoomUI.h"
#include "match/GameModeSettings.h"
#include "match/PlayerStatManager.h"
#include "match/RoomController.h"
#include "match/CharacterPoolingManager.h"
#include "match/SpawnManagerBase.h"
#include "network/GameNetworkManager.h"
#include "network/NetworkLobbySettings.h"
#include "platform/engine/Log.h"
#include "services/AnalyticsManager.h"
#include "services/EngineAnalyticsEventHandler.h"
#include "services/HostedAnalyticsEventHandler.h"
#include "services/SingleMeasurement.h"
#include "services/SoundManager.h"

namespace {

using Keys = Ruvelle::Ruvelle_Library::Sync::GameStateKeys;

GameNetworkManager& Net() { return GameNetworkManager::Instance(); }

// Falls back to TDM while the settings are not loaded, so callers always get a usable type.
GameModeTypes SelectedType() {
    return Settings<GameModeSettings>::IsLoaded() ? Settings<GameModeSettings>::Instance().SelectedGameModeType()
                                                   : GameModeTypes::TDM;
}

// The result may be null when no screen is attached, so callers test it, but
// RoomController::Instance() itself must exist because it is dereferenced here.
RoomUI* MatchScreen() { return RoomController::Instance()->ru.Get(); }

void Progress(LoadingProgressType type, float value) { EventManager::Send(EventLoadingProgress::Create(type, value)); }

}  // namespace

InGameController::~InGameController() = default;

void InGameController::Awake() {
    GameSettings::CurrentGameState() = GameStates::NewRoom;
    InitSingleton(this, false);
    // A duplicate instance leaves before registering anything. Its m_handlersRegistered is
    // therefore not set here, which keeps OnDestroy from unregistering handlers it never added.
    if (Instance() != this) return;
    EventManager::RegisterHandler<EventPlayerJoinRoom, &InGameController::OnPlayerJoinedRoom>(this);
    EventManager::RegisterHandler<EventGameStateChange, &InGameController::OnGameStateChanged>(this);
    EventManager::RegisterHandler<EventMasterChange, &InGameController::OnMasterChanged>(this);
    m_handlersRegistered = true;
    MakeMatchCopy();
}

// An asset set directly on the controller wins; the loaded catalogue is searched only when that
// slot is empty, and the first mode of the type is taken. Null means neither source has one.
std::shared_ptr<GameModeBase> InGameController::AssetFor(GameModeTypes type) const {
    std::shared_ptr<GameModeBase> asset;
    switch (type) {
        case GameModeTypes::FFA: asset = FFAGameMode; break;
        case GameModeTypes::DEFUSE: asset = DefuseGameMode; break;
        case GameModeTypes::AI: asset = AIGameMode; break;
        case GameModeTypes::TUTORIAL: asset = TutorialGameMode; break;
        // Every type without its own slot plays as TDM. The type is rewritten as well, so the
        // catalogue search below looks for TDM and not for the type passed in.
        default: asset = BasicGameMode; type = GameModeTypes::TDM; break;
    }
    if (asset || !Settings<GameModeSettings>::IsLoaded()) return asset;
    for (const std::shared_ptr<GameModeBase>& mode : Settings<GameModeSettings>::Instance().AllGameModeDetails()) {
        if (mode && mode->Type() == type) return mode;
    }
    return nullptr;
}

void InGameController::MakeMatchCopy() {
    const GameModeTypes type = SelectedType();
    const std::shared_ptr<GameModeBase> asset = AssetFor(type);
    if (!asset) {
        engine::LogWarning(std::string("No game mode asset for ") + ToString(type) + "; no mode runs until one is set");
        return;
    }
    // The match works on a clone, so what it changes during play stays out of the shared asset.
    // The clone must be stored before StartCharacterPool, which dereferences _currentGameMode.
    _currentGameMode = asset->Clone();
    _currentGameMode->InitOnAwake();
    StartCharacterPool(type);
}

// Hands the scene's players and team characters to the mode's pooling manager. For AI the team
// characters are destroyed first and their lists cleared, so no entry is left pointing at a
// destroyed object.
void InGameController::StartCharacterPool(GameModeTypes type) {
    if (type == GameModeTypes::AI) {
        // Bots bring their own characters.
        for (auto* list : {&_blueCharacters, &_redCharacters}) {
            for (const engine::Ref<engine::GameObject>& character : *list) {
                if (character) engine::Destroy(character.Get());
            }
            list->clear();
        }
    }
    const std::shared_ptr<SpawnManagerBase>& spawns = _currentGameMode->SpawnManager();
    // Pooling is optional: with no players listed, no spawn manager or no pooling manager, nothing
    // is set up.
    if (_players.empty() || !spawns || !spawns->CharacterPoolingManager) return;
    // Drops empty references, so the pool receives only objects that still exist.
    const auto live = [](const std::vector<engine::Ref<engine::GameObject>>& refs) {
        std::vector<engine::GameObject*> objects;
        for (const engine::Ref<engine::GameObject>& ref : refs) {
            if (ref) objects.push_back(ref.Get());
        }
        return objects;
    };
    const std::vector<engine::GameObject*> players = live(_players);
    const std::vector<engine::GameObject*> blue = live(_blueCharacters);
    const std::vector<engine::GameObject*> red = live(_redCharacters);
    // AI passes null instead of an empty list for both teams.
    const bool characters = type != GameModeTypes::AI;
    spawns->CharacterPoolingManager->InitPool(_poolParent.Get(), _playerParent.Get(), _characterParent.Get(), players,
                                              characters ? &blue : nullptr, characters ? &red : nullptr);
}

void InGameController::Update() {
    // _initted is set as soon as the local join is accepted, while JoinRoutine is still waiting.
    // The mode can thus be updated before its InitOnNewPlayerDataUpdated has run.
    if (_initted && _currentGameMode) _currentGameMode->Update();
}

void InGameController::OnDestroy() {
    if (_currentGameMode) {
        _currentGameMode->Destroy();
        _currentGameMode.reset();
    }
    // Mirrors the registrations in Awake; the flag makes sure they are undone once, and only by an
    // instance that made them.
    if (m_handlersRegistered) {
        EventManager::UnregisterHandler<EventPlayerJoinRoom>(this, &InGameController::OnPlayerJoinedRoom);
        EventManager::UnregisterHandler<EventGameStateChange>(this, &InGameController::OnGameStateChanged);
        EventManager::UnregisterHandler<EventMasterChange>(this, &InGameController::OnMasterChanged);
        m_handlersRegistered = false;
    }
    StopAllRoutines();
}

// ---- the local player's entry

void InGameController::OnPlayerJoinedRoom(EventPlayerJoinRoom& message) {
    // The event is raised for other players too; only the local player's own join starts the
    // entry.
    if (message.PlayerJoinData().PlayerId() != Net().LocalPlayerID()) return;
    InitOnNewPlayerDataUpdated();
}

void InGameController::InitOnNewPlayerDataUpdated() {
    if (_initted) {
        // The announcement reaches a member once; a repeat must not start a second entry.
        engine::LogWarning("The local player joined the match twice; the second join is ignored");
        return;
    }
    _initted = true;
    StartRoutine(JoinRoutine());
}

// Reads the shared state from the room's sync values. A missing value, one of another type or a
// number outside 0 to GameEnd is logged and read as NewRoom, so an invalid number is never cast to
// the enum.
GameStates InGameController::ReadPublishedState() const {
    const realtime::Value value = Net().GetSyncValue(Keys::State);
    const auto* state = std::get_if<int32_t>(&value);
    if (!state || *state < 0 || *state > static_cast<int32_t>(GameStates::GameEnd)) {
        engine::LogError("The room's match state is not a game state; read as NewRoom");
        return GameStates::NewRoom;
    }
    return static_cast<GameStates>(*state);
}

// Takes the local player from joined to choosing a team. The master waits a configured delay and
// starts the state sequence; any other client waits until a state is published, then catches up
// with it. Each wait lets other events run, so the master role and the state are read again
// afterwards.
engine::Routine InGameController::JoinRoutine() {
    co_await engine::WaitForEndOfFrame();
    Progress(LoadingProgressType::LinkingDatas, 15.0f);
    GameStates state = ReadPublishedState();
    if (Net().IsMaster()) {
        Progress(LoadingProgressType::LinkingDatas, 20.0f);
        const float delay = Settings<NetworkLobbySettings>::IsLoaded()
                                ? Settings<NetworkLobbySettings>::Instance().Data.DelayAfterMapOpened()
                                : 0.0f;
        if (delay > 0.0f) co_await engine::WaitForSeconds(delay);
        co_await engine::WaitForEndOfFrame();
    } else {
        // No limit: the room has a master that will publish a state.
        while (state == GameStates::NewRoom && !Net().IsMaster()) {
            Progress(LoadingProgressType::LinkingDatas, 5.0f);
            co_await engine::WaitForSeconds(kStatePollSeconds);
            state = ReadPublishedState();
        }
        if (Net().IsMaster()) Progress(LoadingProgressType::LinkingDatas, 20.0f);
        co_await engine::WaitForEndOfFrame();
    }
    Progress(LoadingProgressType::SceneLoading, 20.0f);
    if (!_currentGameMode) co_return;
    _currentGameMode->InitOnNewPlayerDataUpdated();
    // Asked again because the role can change during the waits above: a client that came in as a
    // member may now have to start the match.
    if (Net().IsMaster()) {
        _currentGameMode->InitStartGameState();
    } else {
        // The value from the loop can be a frame old, so the newest state is applied. If it reads
        // as NewRoom again, the client takes the starting path instead.
        state = ReadPublishedState();
        if (state != GameStates::NewRoom) {
            _currentGameMode->ApplyGameStateChanges(state);
        } else {
            _currentGameMode->InitStartGameState();
        }
    }
    Progress(LoadingProgressType::SceneLoading, 100.0f);
    co_await engine::WaitForEndOfFrame();
    if (RoomUI* screen = MatchScreen()) screen->ChangeTeamSelectionPanelActivation(true);
}

// ---- the state-move protocol

void InGameController::AttemptToMoveToGameState(GameStates target, std::function<void(GameStates)> action,
                                                 float delay) {
    // One request at a time: while the slot is taken, further requests are dropped, not queued,
    // even when they name another target.
    if (m_requestPending) return;
    m_requestPending = true;
    // On a client that is not master the slot is freed while the repeat loop keeps running.
    // Without this stop, an older loop could later ask for an outdated target.
    StopRoutine(_moveToGameStateSafeCheck);
    // The action is copied here and moved into the second routine on the next line; swapping the
    // two would leave this one with an emptied function.
    _moveToGameState = StartRoutine(MoveRoutine(target, action, delay));
    _moveToGameStateSafeCheck = StartRoutine(SafeCheckRoutine(target, std::move(action)));
}

engine::Routine InGameController::MoveRoutine(GameStates target, std::function<void(GameStates)> action,
                                              float delay) {
    co_await engine::WaitForEndOfFrame();
    if (delay > 0.0f) co_await engine::WaitForSeconds(delay);
    if (Net().IsMaster()) {
        // The slot stays taken until a state is applied.
        action(target);
    } else {
        // Not being master, this client only notes the target for OnMasterChanged and frees the
        // slot for the next request.
        _targetGameState = target;
        m_requestPending = false;
    }
}

engine::Routine InGameController::SafeCheckRoutine(GameStates target, std::function<void(GameStates)> action) {
    // Until a state is applied the master asks again now and then, in case its publication was
    // lost; the mode refuses the state it is already publishing.
    while (true) {
        co_await engine::WaitForSeconds(kSafetyRepeatSeconds);
        // The role is checked on every pass, so a client promoted while this loop runs starts
        // asking without a new request.
        if (Net().IsMaster()) action(target);
    }
}

// Returns the protocol to idle: both routines stopped, the slot free, and no target remembered
// here or in progress in the mode. On the master this is what opens the slot for the next move.
void InGameController::ResetMoveStateSystemCallings() {
    StopRoutine(_moveToGameState);
    StopRoutine(_moveToGameStateSafeCheck);
    _moveToGameState = {};
    _moveToGameStateSafeCheck = {};
    m_requestPending = false;
    _targetGameState = GameStates::NewRoom;
    if (_currentGameMode) _currentGameMode->ChangingGameState = GameStates::NewRoom;
}

// NewRoom doubles as the mark for no target, so it can never be reported as a remembered one.
std::optional<GameStates> InGameController::RememberedTarget() const {
    if (_targetGameState == GameStates::NewRoom) return std::nullopt;
    return _targetGameState;
}

void InGameController::OnMasterChanged(EventMasterChange& /*message*/) {
    // Only the new master continues the move, and only if it noted a target while it was an
    // ordinary member.
    if (!Net().IsMaster() || _targetGameState == GameStates::NewRoom || !_currentGameMode) return;
    _currentGameMode->MoveToGameState(_targetGameState, kMasterChangeDelay, false);
}

// ---- the applied states

void InGameController::OnGameStateChanged(EventGameStateChange& message) {
    if (!_currentGameMode) return;
    switch (message.GameStateNew()) {
        case GameStates::WarpUp: WarmUp(); break;
        case GameStates::RoundStart: RoundStart(); break;
        case GameStates::Freeze: FreezeStart(ReferenceTime()); break;
        case GameStates::Playing:
            // The tutorial gets no round clock, so time running out never ends its round.
            if (SelectedType() != GameModeTypes::TUTORIAL) StartRoundEndTimer(_currentGameMode->RoundDuration());
            break;
        case GameStates::RoundEnd: RoundEnd(); break;
        case GameStates::GameEnd: GameEnd(); break;
        default: break;
    }
}

void InGameController::WarmUp() {
    if (_currentGameMode) _currentGameMode->WarmUp();
}

void InGameController::RoundStart() {
    if (SelectedType() != GameModeTypes::TUTORIAL) {
        if (RoomUI* screen = MatchScreen()) screen->UpdateImage_WinScreen(0, false);
    }
    _currentGameMode->RoundStart();
    // A mode with a freeze time of 0 skips the Freeze state and goes directly to Playing.
    _currentGameMode->MoveToGameState(_currentGameMode->FreezeTime() > 0 ? GameStates::Freeze : GameStates::Playing,
                                      0.1f, false);
}

void InGameController::RoundEnd() {
    if (RoomUI* screen = MatchScreen()) screen->ChangeBuyPanelActivation(false);
    _currentGameMode->RoundEnd();
    // Team changes are requested before the mode restarts the round, so the order of these calls
    // matters.
    BalanceTeams();
    _currentGameMode->RestartRound();
}

void InGameController::GameEnd() {
    _currentGameMode->GameEnd();
    if (SelectedType() == GameModeTypes::TUTORIAL) return;
    const bool privateRoom =
        Settings<NetworkLobbySettings>::IsLoaded() && Settings<NetworkLobbySettings>::Instance().IsPrivateRoom;
    // Private rooms add no rewards or statistics. In other rooms they are added only when both the
    // local cache and the local player's stats exist.
    if (!privateRoom) {
        auto* cache = PlayerService::Local::BackendLocalLayer::TryInstance();
        const PlayerStats* local = PlayerStatManager::Instance()->LocalPlayerStats();
        if (cache && local) {
            cache->AddMatchRewardAndStatisticsToLocalLayer(_currentGameMode->GetLocalMatchResult(), local->KillCount,
                                                           local->DeathCount);
        }
    }
    RoomController::Instance()->StopAllRoutines();
}

// ---- the clocks

int32_t InGameController::ElapsedWholeSeconds(double now, double reference) {
    // The subtraction is done in double and only the small difference is narrowed to float;
    // narrowing two large clock readings first would lose fractions of a second.
    const float elapsed = static_cast<float>(now - reference);
    // Rounds to the nearest second instead of cutting off: 2.6 becomes 3 and 2.4 becomes 2. In the
    // default rounding mode an exact half goes to the even number, so 2.5 becomes 2.
    return static_cast<int32_t>(std::nearbyint(elapsed));
}

void InGameController::FreezeStart(double referenceFreezeTime) {
    _referenceFreezeTime = referenceFreezeTime;
    // The round clock writes to the same text, so it has to stop before the countdown begins.
    StopRoundTimer();
    // One countdown at a time: a second one would beep twice a second.
    StopRoutine(m_freezeRoutine);
    m_freezeRoutine = StartRoutine(FreezeRoutine());
}

engine::Routine InGameController::FreezeRoutine() {
    while (true) {
        const int32_t elapsed = ElapsedWholeSeconds(Net().Time(), _referenceFreezeTime);
        const int32_t freezeTime = _currentGameMode ? _currentGameMode->FreezeTime() : 0;
        // With a freeze time of 5, a reference of 100 and a network time of 102.4, 2 seconds have
        // passed and 3 are shown. A client arriving after the freeze has run out leaves at once,
        // without a beep.
        if (elapsed >= freezeTime) break;
        if (RoomUI* screen = MatchScreen()) {
            screen->UpdateText_RoundTime(Utility::GetMMSSTimeFormat(static_cast<float>(freezeTime - elapsed)),
                                         RoomUI::kRed);
        }
        if (SoundManager* sound = SoundManager::TryInstance()) sound->PlayFreezeBipSound();
        co_await engine::WaitForSeconds(1.0f);
    }
    if (_currentGameMode) _currentGameMode->MoveToGameState(GameStates::Playing, 0.1f, false);
}

// Replaces a running clock, so two never write the text or ask for the round end side by side.
void InGameController::StartRoundEndTimer(float duration) {
    StopRoutine(_updateRoundTimer);
    _updateRoundTimer = StartRoutine(RoundTimerRoutine(duration));
}

engine::Routine InGameController::RoundTimerRoutine(float duration) {
    // Set before the loop so that a round already over on arrival goes straight to the end
    // request. With a duration of 120 and 30 seconds gone, the clock starts at 90.
    _currentRoundTime = duration - static_cast<float>(ElapsedWholeSeconds(Net().Time(), ReferenceTime()));
    while (true) {
        if (!(_currentRoundTime > 0.0f)) {
            if (_currentGameMode) _currentGameMode->MoveToGameState(GameStates::RoundEnd, 0.1f, false);
            co_return;
        }
        // Recomputed from network time on each pass instead of subtracting one, so late wake-ups
        // do not add up. At zero the text is still written, and the next pass, a second later,
        // asks for RoundEnd.
        _currentRoundTime = duration - static_cast<float>(ElapsedWholeSeconds(Net().Time(), ReferenceTime()));
        _roundTimeString = Utility::GetMMSSTimeFormat(_currentRoundTime);
        if (RoomUI* screen = MatchScreen()) {
            screen->UpdateText_RoundTime(_roundTimeString, _currentRoundTime < 10.0f ? RoomUI::kRed : RoomUI::kWhite);
        }
        // Once the remaining time is down to the mode's close value, the room is deactivated, and
        // the call repeats on each later pass. DEFUSE is exempt.
        if (_currentGameMode && _currentRoundTime <= _currentGameMode->RoomCloseValue() &&
            SelectedType() != GameModeTypes::DEFUSE) {
            Net().ChangeRoomActivation(false);
        }
        co_await engine::WaitForSeconds(1.0f);
    }
}

void InGameController::StopRoundTimer() { StopRoutine(_updateRoundTimer); }

// With overrideText the clock shows an infinity sign instead of keeping the last time written.
void InGameController::StopRoundTimer(bool overrideText) {
    StopRoundTimer();
    if (!overrideText) return;
    if (RoomUI* screen = MatchScreen()) screen->UpdateText_RoundTime("∞", RoomUI::kRed);
}

// ---- team balance

void InGameController::BalanceTeams() {
    const GameModeTypes type = SelectedType();
    // Only the master moves players, so clients do not issue competing changes; FFA and TUTORIAL
    // are never balanced.
    if (!Net().IsMaster() || type == GameModeTypes::FFA || type == GameModeTypes::TUTORIAL) return;
    PlayerStatManager* stats = PlayerStatManager::Instance();
    const auto blue = static_cast<int32_t>(stats->GetTeamPlayers(PlayerTeam::BlueTeam).size());
    const auto red = static_cast<int32_t>(stats->GetTeamPlayers(PlayerTeam::RedTeam).size());
    const int32_t difference = std::abs(blue - red);
    if (difference < 2) return;
    const PlayerTeam larger = blue > red ? PlayerTeam::BlueTeam : PlayerTeam::RedTeam;
    const PlayerTeam other = blue > red ? PlayerTeam::RedTeam : PlayerTeam::BlueTeam;
    const std::vector<PlayerStats*> ordered = stats->GetOrderedTeamPlayers(larger);
    // Each move narrows the gap by two, hence the half. At 6 against 2 the difference is 4 and two
    // players move, giving 4 against 4; at 5 against 2 one moves, giving 4 against 3. The cap
    // keeps the index below inside the list.
    const int32_t moves = std::min<int32_t>(difference / 2, static_cast<int32_t>(ordered.size()));
    for (int32_t i = 0; i < moves; ++i) {
        // Picks from the back of the ordered list: with six players and two moves, indices 5 and
        // 4.
        Net().ForceTeamChange(ordered[ordered.size() - 1 - static_cast<size_t>(i)]->PlayerId(), other);
    }
}

// ---- leaving and lookups

void InGameController::LeaveRoomAfterSeconds() {
    // Without a mode the wait is zero seconds, but leaving still goes through the routine.
    StartRoutine(LeaveRoomRoutine(_currentGameMode ? _currentGameMode->LeaveRoomAfterSeconds() : 0.0f));
}

engine::Routine InGameController::LeaveRoomRoutine(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    if (RoomUI* screen = MatchScreen()) screen->LeaveRoom();
}

std::string InGameController::GetWeaponNameByID(int32_t id) const {
    if (!_currentGameMode || !Settings<WeaponsSettings>::IsLoaded()) return "unknown";
    // Only weapons the current mode offers are searched, so an id that exists in the settings but
    // not in this mode answers "unknown".
    for (const int32_t weaponId : _currentGameMode->AvailableWeapons()) {
        if (weaponId != id) continue;
        if (const auto weapon = Settings<WeaponsSettings>::Instance().GetWeapon(weaponId)) return weapon->Name();
    }
    return "unknown";
}

// ---- quit analytics

void InGameController::OnApplicationPause(bool paused) {
    // Returning from a pause is ignored; only going into one is reported.
    if (!paused) return;
    if (Settings<GameModeSettings>::Instance().SelectedGameModeType() == GameModeTypes::AI) {
        SendAIGameQuitEvent(true);
    } else {
        SendGameQuitEvent(true);
    }
}

void InGameController::SendGameQuitEvent(bool appPause) {
    using Ruvelle::Analytics::SingleMeasurement;
    const SingleMeasurement::Handler sinks[] = {std::make_shared<EngineAnalyticsEventHandler>(),
                                                std::make_shared<Ruvelle::Analytics::HostedAnalyticsEventHandler>()};
    SingleMeasurement measurement(ToString(Settings<GameModeSettings>::Instance().SelectedGameModeType()) + "_level_quit",
                                  sinks, 2);
    // There may be no local stats yet; kills, deaths and ping are then sent as 0.
    const PlayerStats* local = PlayerStatManager::Instance()->LocalPlayerStats();
    const int16_t kills = local ? local->KillCount : 0;
    const int16_t deaths = local ? local->DeathCount : 0;
    measurement.AddParameter("kill", kills);
    // Both counts are raised to at least 1, which avoids dividing by zero: 0 kills and 0 deaths
    // give 1, and 0 kills with 4 deaths give 0.25.
    measurement.AddParameter("kd_ratio", static_cast<float>(std::max<int16_t>(kills, 1)) /
                                             static_cast<float>(std::max<int16_t>(deaths, 1)));
    measurement.AddParameter("time_remaining", _currentRoundTime);
    measurement.AddParameter("app_pause", static_cast<int32_t>(appPause ? 1 : 0));
    measurement.AddParameter("ping", static_cast<int32_t>(local ? local->Ping : 0));
    Ruvelle::Analytics::AnalyticsManager::Instance()->SendSingleMeasurement(measurement);
}

void InGameController::SendAIGameQuitEvent(bool appPause) {
    // AI matches are reported only once the tutorial is finished; before that the event is
    // dropped.
    if (PlayerService::Local::BackendLocalLayer::Instance()->IsTutorialFinished) SendGameQuitEvent(appPause);
}
