/*
 * Drives a bomb match from warm-up through its rounds to the final scoreboard. The master
 * publishes a state in PublishState; each member applies it in ApplyGameStateChanges, which reads
 * the published values, updates the bomb's data and raises events whose handlers here may ask for
 * the next state. The two team scores double as the round counter, and GameSettings holds the
 * bomb's owner and the planted flag. _roundWinner stops further elimination checks and
 * m_bombExploded refuses a late defuse, so RoundStart has to clear both.
 */
#include "match/modes/DefuseGameMode.h"

#include <cmath>
#include <optional>
#include <stdexcept>
#include <variant>

#include <glm/geometric.hpp>

#include "backend/BackendGameManager.h"
#include "backend/PlayerBackendData.h"
#include "backend/PlayerInventoryHelper.h"
#include "backend/PlayerWeaponData.h"
#include "combat/LocalInventoryManager.h"
#include "combat/PlayerInventory.h"
#include "core/ComponentExtensions.h"
#include "core/EventManager.h"
#include "core/GameSettings.h"
#include "core/Ruvelle_Library.h"
#include "core/events/EventBombDefused.h"
#include "core/events/EventBombExploded.h"
#include "core/events/EventBombPlanted.h"
#include "core/events/EventGameStateChange.h"
#include "core/events/EventPlayerDisconnect.h"
#include "core/events/EventPlayerJoinTeam.h"
#include "core/events/EventPlayerSpawn.h"
#include "hud/DefuseUI.h"
#include "hud/GameEndScoreboard.h"
#include "hud/RoomUI.h"
#include "hud/TeamPlayerIndicator.h"
#include "match/C4.h"
#include "match/CharacterPoolingManager.h"
#include "match/EventPlayerKilled.h"
#include "match/InGameController.h"
#include "match/InGameDollarManager.h"
#include "match/PickupDropManager.h"
#include "match/PlayerStatManager.h"
#include "match/RoomController.h"
#include "match/SpawnManager.h"
#include "network/GameNetworkManager.h"
#include "network/PlayerNetwork.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/engine/WorldLocal.h"
#include "services/SoundManager.h"

namespace {

using Keys = Ruvelle::Ruvelle_Library::Sync::GameStateKeys;
using PlayerService::Data::PlayerWeaponData;
using PlayerService::Helper::PlayerInventoryHelper;

constexpr uint8_t kBombId = GameNetworkManager::kBombWeaponId;
// Paid on entering warm-up and wiped on leaving it, so it never carries over into the first round.
constexpr int32_t kWarmUpMoney = 10000;

// Kept once per world through WorldLocal and not in the mode object. The C4_ accessors return
// references into it, so assigning to their result changes the shared values.
struct BombState {
    glm::vec3 plantPoint{0.0f};
    // -1 stands for no player, as it does for the bomb's owner.
    int32_t defuserPlayerId = -1;
};

GameNetworkManager& Net() { return GameNetworkManager::Instance(); }
// May be null when there is no match screen, so callers test the result before using it.
RoomUI* MatchScreen() { return RoomController::Instance()->ru.Get(); }
PlayerStatManager* Stats() { return PlayerStatManager::Instance(); }
GameStates State() { return GameSettings::CurrentGameState(); }

// Anything but Blue gives Blue, None included. DeclareRoundWinner therefore settles on a playing
// team before it calls this.
PlayerTeam OtherTeam(PlayerTeam team) {
    return team == PlayerTeam::BlueTeam ? PlayerTeam::RedTeam : PlayerTeam::BlueTeam;
}

bool IsPlayTeam(PlayerTeam team) { return team == PlayerTeam::BlueTeam || team == PlayerTeam::RedTeam; }

// NewRoom, warm-up and the end of the game are outside the rounds. OnPlayerJoinTeam uses this to
// decide whether a newcomer is told that a round is under way.
bool InRoundStates(GameStates state) {
    switch (state) {
        case GameStates::RoundStart:
        case GameStates::Freeze:
        case GameStates::Playing:
        case GameStates::BombPlanted:
        case GameStates::BombDefused:
        case GameStates::RoundEnd: return true;
        default: return false;
    }
}

void ShowRoundScores() {
    if (RoomUI* screen = MatchScreen()) {
        screen->UpdateRoundScorePanel(Stats()->GetTeamRoundScore(PlayerTeam::BlueTeam),
                                      Stats()->GetTeamRoundScore(PlayerTeam::RedTeam));
    }
}

// The running bomb mode when a delayed call runs; none once the match has moved on.
DefuseGameMode* RunningMode() {
    InGameController* controller = InGameController::TryInstance();
    // The cast also gives null when another kind of mode is running, so callers need just one null
    // test.
    return controller ? dynamic_cast<DefuseGameMode*>(controller->CurrentGameMode()) : nullptr;
}

// The action is taken by value, so it is stored with the coroutine and still exists after the
// wait. A reference to the caller's lambda would be dangling by then.
engine::Routine AtEndOfFrame(std::function<void()> action) {
    co_await engine::WaitForEndOfFrame();
    action();
}

template <class T>
std::optional<T> Read(const realtime::Value& value) {
    // The stored type has to match exactly: an int32_t in the room is not converted when a double
    // is asked for, and the result is empty instead.
    if (const T* typed = std::get_if<T>(&value)) return *typed;
    return std::nullopt;
}

}  // namespace

glm::vec3& DefuseGameMode::C4_PlantPoint() { return engine::WorldLocal<BombState>::Get().plantPoint; }
int32_t& DefuseGameMode::C4_DefuserPlayerId() { return engine::WorldLocal<BombState>::Get().defuserPlayerId; }

void DefuseGameMode::ReadOwnSettings(const nlohmann::json& json) {
    JsonHelper::FromJson(json, *this);
    // Zero is refused along with negative numbers. The exception carries the field's name, so the
    // faulty setting can be found from the message alone.
    const auto positive = [](int32_t value, const char* field) {
        if (value <= 0) throw std::runtime_error(std::string(field) + ": expected a whole number above 0");
    };
    positive(_numberOfRounds, "_numberOfRounds");
    positive(_roundStartPlayers, "_roundStartPlayers");
    positive(_bombExplosionTime, "_bombExplosionTime");
    positive(_bombDefuseTime, "_bombDefuseTime");
    positive(_bombPlantTime, "_bombPlantTime");
    // Unlike the counts and times above, 0 is allowed here and means that the first round is
    // requested without a wait.
    if (_warmupToRoundStartDelay < 0) throw std::runtime_error("_warmupToRoundStartDelay: expected seconds of at least 0");
    if (_bombWorldTemplate.empty()) throw std::runtime_error("_bombWorldTemplate: expected a template name");
}

// A room that has not entered any state yet counts as warm-up too, so joins and deaths are handled
// the same way in both.
bool DefuseGameMode::IsRoomInWarmUp() { return State() == GameStates::NewRoom || State() == GameStates::WarpUp; }

// Each counted round adds one point to one team, so the sum is the number of rounds finished: 3 to
// 2 gives 5. It is 0 throughout the first round.
int32_t DefuseGameMode::currentRound() {
    return Stats()->GetTeamRoundScore(PlayerTeam::BlueTeam) + Stats()->GetTeamRoundScore(PlayerTeam::RedTeam);
}

bool DefuseGameMode::IsMe(int32_t playerId) { return playerId == Net().LocalPlayerID(); }

int32_t DefuseGameMode::GameModeCount() const { return GameSettings::Defuse_GameModeCount(); }
void DefuseGameMode::SetGameModeCount(int32_t value) { GameSettings::SetDefuse_GameModeCount(value); }

void DefuseGameMode::SetBombOwner(int32_t playerId) {
    // Calls on other members do nothing, so code that runs on every client may call this freely
    // and the master alone decides the owner.
    if (Net().IsMaster()) GameSettings::SetC4_Owner(playerId);
}

// ---- set-up and tear-down

void DefuseGameMode::InitOnAwake() {
    GameModeBase::InitOnAwake();
    // The lambda calls a static method and captures nothing, so it does not depend on this mode
    // still existing at the end of the frame.
    InGameController::Instance()->StartRoutine(AtEndOfFrame([] { SetBombOwner(-1); }));
}

void DefuseGameMode::InitOnNewPlayerDataUpdated() {
    GameModeBase::InitOnNewPlayerDataUpdated();
    // This can run more than once for a mode, and the flag keeps the three bomb handlers from
    // being registered twice. The scores are redrawn on each call.
    if (!_isInitialized) {
        EventManager::RegisterHandler<EventBombPlanted, &DefuseGameMode::OnBombPlanted>(this);
        EventManager::RegisterHandler<EventBombDefused, &DefuseGameMode::OnBombDefused>(this);
        EventManager::RegisterHandler<EventBombExploded, &DefuseGameMode::OnBombExploded>(this);
        _isInitialized = true;
    }
    ShowRoundScores();
}

void DefuseGameMode::Destroy() {
    GameModeBase::Destroy();
    // Mirrors the registration: the handlers point at this object, so they have to be removed
    // before it goes away, and only if they were added.
    if (_isInitialized) {
        EventManager::UnregisterHandler<EventBombPlanted>(this, &DefuseGameMode::OnBombPlanted);
        EventManager::UnregisterHandler<EventBombDefused>(this, &DefuseGameMode::OnBombDefused);
        EventManager::UnregisterHandler<EventBombExploded>(this, &DefuseGameMode::OnBombExploded);
        _isInitialized = false;
    }
    GameSettings::C4_Planted() = false;
}

// ---- the state machine

void DefuseGameMode::AttemptToMoveState(GameStates target) {
    // Two views of the state are used here. ChangingGameState is the last one published and stops
    // a repeat before it has been applied; State() is the one this client is actually in.
    if (target == ChangingGameState) return;
    const bool bombState = target == GameStates::BombPlanted || target == GameStates::BombDefused;
    if (bombState && ChangingGameState == GameStates::RoundEnd) return;
    // A plant reopens nothing but a round in play; a defuse counts only for a bomb still ticking.
    if (target == GameStates::BombPlanted && State() != GameStates::Playing) return;
    if (target == GameStates::BombDefused && (State() != GameStates::BombPlanted || m_bombExploded)) return;
    PublishState(target);
}

void DefuseGameMode::PublishState(GameStates target) {
    GameNetworkManager& network = Net();
    // Comes before ChangingGameState is touched, so a member that is not the master does not
    // record a state it never published.
    if (!network.IsMaster()) return;
    ChangingGameState = target;
    // Empties the batch, so only the values set below go out with this state.
    network.ClearSync();
    network.SetSyncValue(Keys::State, static_cast<int32_t>(target));
    switch (target) {
        case GameStates::WarpUp:
        case GameStates::Freeze:
        case GameStates::Playing: network.SetSyncValue(Keys::ReferenceTime, network.Time()); break;
        // The carrier is drawn once, on the master, and sent with the state; a random draw on each
        // client could pick different players.
        case GameStates::RoundStart: network.SetSyncValue(Keys::BombOwner, DecideBombOwner()); break;
        case GameStates::BombPlanted:
            // The point is taken from the shared bomb data, so it has to be set there before a
            // plant is published.
            network.SetSyncValue(Keys::BombPlantPoint, C4_PlantPoint());
            network.SetSyncValue(Keys::ReferenceTime, network.Time());
            break;
        case GameStates::BombDefused: network.SetSyncValue(Keys::DefuserPlayerId, C4_DefuserPlayerId()); break;
        case GameStates::RoundEnd:
            // The winner is worked out while State() still gives the state being left, since the
            // new one is not applied yet. GetWinnerTeamForRoundEnd depends on that.
            network.SetSyncValue(Keys::WhoWin, static_cast<int32_t>(GetWinnerTeamForRoundEnd()));
            break;
        default: break;
    }
    // The values go out before the call, because members read them as soon as the call arrives.
    network.StartSync();
    network.ChangeGameState(target);
}

void DefuseGameMode::ApplyGameStateChanges(GameStates target) {
    InGameController* controller = InGameController::Instance();
    // Done before the repeat check, so even a repeated state ends the pending request.
    controller->ResetMoveStateSystemCallings();
    if (target == State()) return;
    GameNetworkManager& network = Net();
    // State() is still the old state at this point, so this block runs once, on the way out of
    // warm-up and before the new state's own work.
    if (State() == GameStates::WarpUp) {
        // Warm-up money, kills and loadouts do not count.
        InGameDollarManager::Instance()->ResetDollar();
        Stats()->ResetAll();
        Stats()->ResetAllInventoryToDefault(DefaultInventory().get());
    }
    const auto readReference = [&] {
        // On a missing or mistyped value the clock is left as it was and the state is still
        // applied, since stopping here would leave this client behind the others.
        if (const auto time = Read<double>(network.GetSyncValue(Keys::ReferenceTime))) {
            controller->SetReferenceTime(*time);
        } else {
            engine::LogError("The room's reference time is not a double; the clock keeps its reference");
        }
    };
    RoomUI* screen = MatchScreen();
    switch (target) {
        case GameStates::WarpUp:
            // Not clamped: warm-up money may pass the match's cap.
            InGameDollarManager::Instance()->AddDollar(kWarmUpMoney);
            if (screen) screen->UpdateText_RoundTime("", RoomUI::kWhite);
            break;
        case GameStates::RoundStart:
            if (screen) screen->StopWarmUpToRoundStartCounter();
            break;
        case GameStates::Freeze: readReference(); break;
        case GameStates::Playing: {
            readReference();
            if (PlayerNetwork* local = network.LocalPlayer(); local && screen) {
                // Lifts the block on the controls that RoundStart put in place.
                screen->ModifyControllers(true);
                const auto equipped = LocalInventoryManager::Instance()->EquippedWeapon();
                // The bomb sits in the Special slot, so the fire button is shown only when a
                // weapon from another slot is in hand.
                if (equipped && LocalInventoryManager::Instance()->EquippedSlot() != SlotTypes::Special) {
                    screen->ActivateButtons(RoomUI::kFireButton, true, false);
                }
            }
            // The owner's id can be -1 or belong to a player without an avatar; the lookup then
            // gives null and nothing is switched on.
            if (PlayerNetwork* carrier = network.FindPlayerByActorID(GameSettings::C4_Owner())) {
                carrier->ChangeBombActivation(true);
            }
            CheckTeamKill(PlayerTeam::BlueTeam);
            CheckTeamKill(PlayerTeam::RedTeam);
            break;
        }
        case GameStates::BombPlanted: {
            readReference();
            if (const auto point = Read<glm::vec3>(network.GetSyncValue(Keys::BombPlantPoint))) {
                C4_PlantPoint() = *point;
            } else {
                engine::LogError("The room's bomb plant point is not a vector; the received point is kept");
            }
            const int32_t carrier = GameSettings::C4_Owner();
            // Has to be set before the event below is sent, as does the plant point:
            // HandleBombPlant uses both to create the planted bomb.
            _c4Data = CarrierBomb(carrier);
            controller->StopRoundTimer();
            EventManager::Send(EventBombPlanted::Create(BombPlantData(carrier, C4_PlantPoint())));
            break;
        }
        case GameStates::BombDefused: {
            if (const auto defuser = Read<int32_t>(network.GetSyncValue(Keys::DefuserPlayerId))) {
                C4_DefuserPlayerId() = *defuser;
            } else {
                engine::LogError("The room's defuser is not a player id; the received one is kept");
            }
            EventManager::Send(EventBombDefused::Create(BombDefuseData(C4_DefuserPlayerId())));
            break;
        }
        case GameStates::RoundEnd: {
            const auto winner = Read<int32_t>(network.GetSyncValue(Keys::WhoWin));
            if (!winner) engine::LogError("The room's round winner is not a team; read as Blue");
            // A missing winner is read as Blue so that the round still ends with a score and
            // payouts on this client.
            DeclareRoundWinner(winner ? static_cast<PlayerTeam>(*winner) : PlayerTeam::BlueTeam);
            break;
        }
        default: break;
    }
    // Sent last, after the values, the money and the scores are in place, so that handlers see the
    // finished result of the change.
    EventManager::Send(EventGameStateChange::Create(target));
}

void DefuseGameMode::OnGameStateChanged(EventGameStateChange& message) { _previousGameState = message.GameStateOld(); }

// With the bomb planted, Red wins unless it has no members left, which covers both an explosion
// and the loss of all Blue players. In Playing, Red wins only if no Blue player is alive, so a
// round that ends with Blue survivors goes to Blue, and one where both teams are dead goes to Red.
// A defused bomb falls to the default, Blue.
PlayerTeam DefuseGameMode::GetWinnerTeamForRoundEnd() {
    switch (State()) {
        case GameStates::BombPlanted:
            return Stats()->GetTeamPlayers(PlayerTeam::RedTeam).empty() ? PlayerTeam::BlueTeam : PlayerTeam::RedTeam;
        case GameStates::Playing:
            return Stats()->GetAliveTeamPlayers(PlayerTeam::BlueTeam).empty() ? PlayerTeam::RedTeam : PlayerTeam::BlueTeam;
        default: return PlayerTeam::BlueTeam;
    }
}

// ---- rounds

void DefuseGameMode::ShowTeamStrips(bool shown) {
    if (RoomUI* screen = MatchScreen()) {
        if (TeamPlayerIndicator* strips = screen->TeamPlayerIndicator.Get()) strips->SetUI(shown);
    }
}

void DefuseGameMode::RoundStart() {
    // Closes the room once enough rounds are finished: a close value of 5 takes effect at the
    // start of the sixth round, when currentRound() is 5.
    if (RoomCloseValue() <= static_cast<float>(currentRound())) Net().ChangeRoomActivation(false);
    // currentRound() stays 0 until a round is scored, which marks the first round of the match.
    if (currentRound() == 0) InGameDollarManager::Instance()->AddDollar(GainType::FirstRound);
    GameSettings::C4_Planted() = false;
    // A winner left over from the last round would make CheckTeamKill return early for the whole
    // of this one.
    _roundWinner = PlayerTeam::None;
    m_bombExploded = false;
    // Someone without a playing team stays a spectator and is not spawned.
    if (IsPlayTeam(static_cast<PlayerTeam>(RoomController::Instance()->ourTeam))) ::SpawnManager::Instance()->StartSpawning();
    if (RoomUI* screen = MatchScreen()) {
        screen->ChangeUIActivation(true);
        // Players can look at the round but not act until Playing turns the controls on again.
        screen->ModifyControllers(false);
    }
    DefuseUI::Instance()->UpdateImage_Time_BombIcon(false);
    ShowTeamStrips(true);
}

void DefuseGameMode::DeclareRoundWinner(PlayerTeam winner) {
    // The value may come straight from the room as a cast integer, so it is checked before it is
    // used for scores and payouts.
    if (!IsPlayTeam(winner)) {
        engine::LogError("A round winner must be Blue or Red; read as Blue");
        winner = PlayerTeam::BlueTeam;
    }
    _roundWinner = winner;
    // The RoundEnd event is sent only after ApplyGameStateChanges has called this, so
    // _previousGameState still comes from the change before: in the sequence Freeze, Playing,
    // RoundEnd it holds Freeze. NewRoom means this client had entered just one state before the
    // round ended, and then the score is not raised here.
    const bool counted = _previousGameState != GameStates::NewRoom;
    if (counted) Stats()->IncreaseRoundScore(winner);
    ShowRoundScores();
    // The score has already been raised, so this is false after the last round. The banner and the
    // sound are then left to GameEnd, which plays the sound for the winner of the match.
    if (currentRound() < _numberOfRounds) {
        if (counted) {
            if (RoomUI* screen = MatchScreen()) screen->UpdateImage_WinScreen(static_cast<int32_t>(winner), true);
        }
        ShowTeamStrips(false);
        if (SoundManager* sound = SoundManager::TryInstance()) sound->PlayWinSound(static_cast<int32_t>(winner));
    }
    InGameDollarManager* money = InGameDollarManager::Instance();
    money->AddDollar(GainType::WinRound, winner);
    money->AddDollar(GainType::LoseRound, OtherTeam(winner));
    UpdateTeamScore(winner);
}

void DefuseGameMode::RoundEnd() {
    if (engine::GameObject* bomb = _plantedBombReference.Get()) engine::Destroy(bomb);
    _plantedBombReference = nullptr;
    // In the usual course the winner was declared when the state was applied. This covers a round
    // that ended without one and without a planted bomb, and gives it to Blue.
    if (_roundWinner == PlayerTeam::None && !GameSettings::C4_Planted()) DeclareRoundWinner(PlayerTeam::BlueTeam);
}

void DefuseGameMode::RequestGameEnd() {
    MoveToGameState(GameStates::GameEnd, 0.05f, false);
    MoveToGameState(GameStates::GameEnd, 3.0f, true);
}

void DefuseGameMode::RestartRound() {
    // Half the rounds, rounded up: 15 rounds give 7.5 and so 8.
    const auto majority = static_cast<int32_t>(std::ceil(static_cast<float>(_numberOfRounds) * 0.5f));
    const int32_t blue = Stats()->GetTeamRoundScore(PlayerTeam::BlueTeam);
    const int32_t red = Stats()->GetTeamRoundScore(PlayerTeam::RedTeam);
    InGameController* controller = InGameController::Instance();
    // The match ends when all rounds are played, or earlier if the setting allows it and one team
    // has reached the majority.
    const bool over = currentRound() >= _numberOfRounds ||
                      (_endGameInCaseOfObviousWin && (blue >= majority || red >= majority));
    if (over) {
        if (RoomController::Instance()->LocalPlayerNetwork()) {
            // The local avatar goes back to the pool before the view switches to the welcome
            // camera; without a pooling manager this step is skipped.
            if (SpawnManagerBase* spawns = SpawnManager().get(); spawns && spawns->CharacterPoolingManager) {
                spawns->CharacterPoolingManager->ReturnBackToPool(Net().LocalPlayerID());
            }
            RoomController::Instance()->ResetWelcomeCamera(true, true);
        }
        // The lambda captures nothing and looks the mode up when it runs, because this mode may
        // have been replaced during the delay.
        ComponentExtensions::Invoke(*controller, [] { if (DefuseGameMode* mode = RunningMode()) mode->RequestGameEnd(); },
                                    kOnePlayerLeftDelay);
        return;
    }
    ComponentExtensions::Invoke(
        *controller, [] { if (DefuseGameMode* mode = RunningMode()) mode->MoveToGameState(GameStates::RoundStart, 0.05f, false); },
        DelayBetweenRounds());
}

// Blue needs strictly more rounds, so an equal score gives Red. The scoreboard, the sound and the
// match results all go through this method and so agree on the winner.
PlayerTeam DefuseGameMode::WinnerByRoundScore() {
    return Stats()->GetTeamRoundScore(PlayerTeam::BlueTeam) > Stats()->GetTeamRoundScore(PlayerTeam::RedTeam)
               ? PlayerTeam::BlueTeam
               : PlayerTeam::RedTeam;
}

void DefuseGameMode::GameEnd() {
    GameNetworkManager& network = Net();
    network.ChangeRoomActivation(false);
    const PlayerTeam winner = WinnerByRoundScore();
    if (SoundManager* sound = SoundManager::TryInstance()) sound->PlayWinSound(static_cast<int32_t>(winner));
    if (RoomUI* screen = MatchScreen()) {
        if (engine::GameObject* panel = screen->roundScoresPanel.Get()) panel->SetActive(false);
        screen->UpdateImage_WinScreen(0, false);
    }
    BackendGameManager* bridge = BackendGameManager::Instance();
    // The list of players is cached before the rewards are granted.
    if (bridge) bridge->CachePlayerList();
    // m_granted is set before the grant, so if the state is applied again on this object the
    // rewards are not sent twice. Only the master gets this far.
    if (network.IsMaster() && !m_granted) {
        m_granted = true;
        if (GameNetworkManager::GrantGameEndRewardsOnce(network.NetworkHandler()) && !bridge) {
            engine::LogError("No backend bridge in the match scene; the match rewards are not sent");
        }
    }
    const auto own = static_cast<PlayerTeam>(network.LocalPlayerTeam());
    // For a local player without a team the other side is Blue, and the comparison with the winner
    // below is false.
    const PlayerTeam other = own == PlayerTeam::BlueTeam ? PlayerTeam::RedTeam : PlayerTeam::BlueTeam;
    GameEndScoreboard::Instance()->ShowGameEndScoreboard(Stats()->GetTeamRoundScore(own), Stats()->GetTeamRoundScore(other),
                                                         own == winner);
}

MatchResult DefuseGameMode::GetLocalMatchResult() {
    return Net().LocalPlayerTeam() == static_cast<int32_t>(WinnerByRoundScore()) ? MatchResult::Won : MatchResult::Lost;
}

std::map<PlayerStats*, MatchResult> DefuseGameMode::GetAllMatchResults() {
    std::map<PlayerStats*, MatchResult> results;
    const PlayerTeam winner = WinnerByRoundScore();
    for (PlayerStats* record : Stats()->PlayerStatList()) {
        const MatchResult result = record->PlayerTeamValue() == winner ? MatchResult::Won : MatchResult::Lost;
        // emplace keeps the first entry for a record, so a duplicate in the list is logged and
        // does not change the result.
        if (!results.emplace(record, result).second) engine::LogError(kDuplicateRecordError);
    }
    return results;
}

// A player who is not on Blue may join it while it is the smaller team: with 3 Blue against 4 Red,
// a Red player or a newcomer can choose Blue.
bool DefuseGameMode::IsCounterTeamSelectable() {
    const int32_t blue = TeamACount();
    const int32_t red = TeamBCount();
    const auto local = static_cast<PlayerTeam>(Net().LocalPlayerTeam());
    if (local != PlayerTeam::BlueTeam && blue < red) return true;
    if (local != PlayerTeam::None) return false;
    // With equal teams only a player without a team can still choose, and not the team that leads
    // on rounds. A respawn time of -1 means that no countdown is running.
    return blue == red && Stats()->GetWinnerTeamByRoundScore() != static_cast<int32_t>(PlayerTeam::BlueTeam) &&
           RoomController::Instance()->currentRespawnTime == -1;
}

bool DefuseGameMode::IsTerroristTeamSelectable() {
    const int32_t blue = TeamACount();
    const int32_t red = TeamBCount();
    const auto local = static_cast<PlayerTeam>(Net().LocalPlayerTeam());
    const bool noCountdown = RoomController::Instance()->currentRespawnTime == -1;
    // Joining the smaller team also waits until no respawn countdown is running, which differs
    // from the Blue side.
    if (local != PlayerTeam::RedTeam && red < blue) return noCountdown;
    if (local != PlayerTeam::None) return false;
    return blue == red && Stats()->GetWinnerTeamByRoundScore() != static_cast<int32_t>(PlayerTeam::RedTeam) && noCountdown;
}

// ---- players

void DefuseGameMode::CheckTeamKill(PlayerTeam team) {
    const GameStates state = State();
    // Losses count only while a round is being played. Before and after that, a team without
    // living players must not end anything.
    if (state != GameStates::Playing && state != GameStates::BombPlanted && state != GameStates::BombDefused) return;
    // Once a winner is recorded the round is decided, and later deaths do not ask for another end.
    if (_roundWinner != PlayerTeam::None || !Stats()->IsTeamKilled(team)) return;
    const bool noMemberLeft = Stats()->GetTeamPlayers(team).empty();
    const bool otherHasTwo = Stats()->GetTeamPlayers(OtherTeam(team)).size() >= 2;
    // Losing all of Blue ends the round, since nobody is left to defuse. Losing all of Red ends it
    // only while no bomb is planted, because a planted one can still explode or be defused. The
    // first case is the exception: if Red has no members at all, Blue has two or more and the
    // setting is on, the round ends even with a planted bomb.
    if ((otherHasTwo && noMemberLeft && _endRoundIfNoTeamMemberLeft) || team == PlayerTeam::BlueTeam ||
        (team == PlayerTeam::RedTeam && !GameSettings::C4_Planted())) {
        MoveToGameState(GameStates::RoundEnd, 0.05f, false);
    }
}

void DefuseGameMode::CheckWarmUpToStartConditions(int32_t joinerId) {
    int32_t count = 0;
    for (PlayerStats* record : Stats()->PlayerStatList()) {
        // Spectators are in the list but do not count towards the number needed to start.
        if (IsPlayTeam(record->PlayerTeamValue())) ++count;
    }
    RoomUI* screen = MatchScreen();
    // With _roundStartPlayers at 2, the second player to pick a team starts the countdown. The
    // teams are balanced before the round is requested.
    if (count >= _roundStartPlayers) {
        InGameController::Instance()->BalanceTeams();
        MoveToGameState(GameStates::RoundStart, static_cast<float>(_warmupToRoundStartDelay), false);
        if (screen) {
            screen->StartWarmupToRoundStart(_warmupToRoundStartDelay);
            screen->ChangeWarmUpActivation(false);
        }
    } else if (IsMe(joinerId)) {
        // Every client handles the join, but only the one that joined shows the warm-up display
        // and prepares its own respawn.
        if (screen) screen->ChangeWarmUpActivation(true);
        ::SpawnManager::Instance()->PrepareRespawn();
    }
}

void DefuseGameMode::OnPlayerJoinTeam(EventPlayerJoinTeam& message) {
    const int32_t joiner = message.PlayerJoinTeamData().PlayerID();
    if (IsRoomInWarmUp()) {
        CheckWarmUpToStartConditions(joiner);
    } else {
        // A player who changes sides can leave the old team with nobody alive, so both teams are
        // checked.
        CheckTeamKill(PlayerTeam::RedTeam);
        CheckTeamKill(PlayerTeam::BlueTeam);
        // A carrier who picks a team again may no longer be on Red, so the bomb is dropped for
        // others to take.
        if (joiner == GameSettings::C4_Owner() && State() != GameStates::RoundEnd) ThrowBackpackBomb();
    }
    if (InRoundStates(State()) && IsMe(joiner)) {
        if (RoomUI* screen = MatchScreen()) screen->ChangeRoundStartWarningActivation(true);
    }
}

bool DefuseGameMode::EndGameIfOnePlayerInTheGame() {
    GameNetworkManager& network = Net();
    // With three or more players in the network list the match goes on. A true result tells
    // OnPlayerDisconnect to skip its round handling, because the whole match is about to end.
    if (!network.IsMaster() || !_endGameIfOnePlayerLeft || network.NetworkPlayerList().size() > 2) return false;
    ComponentExtensions::Invoke(*InGameController::Instance(), [] { if (DefuseGameMode* mode = RunningMode()) mode->RequestGameEnd(); },
                                kOnePlayerLeftDelay);
    return true;
}

void DefuseGameMode::OnPlayerDisconnect(EventPlayerDisconnect& message) {
    if (IsRoomInWarmUp()) return;
    if (EndGameIfOnePlayerInTheGame()) return;
    const PlayerDisconnectedData leave = message.PlayerDisconnectedData();
    const PlayerTeam team = leave.PlayerTeam();
    // Once the leaver's record is gone.
    InGameController::Instance()->StartRoutine(AtEndOfFrame([team] {
        if (DefuseGameMode* mode = RunningMode()) mode->CheckTeamKill(team);
    }));
    if (leave.PlayerActorId() == GameSettings::C4_Owner()) ThrowBackpackBomb();
    // The bomb's state separates the two calls: ThrowBackpackBomb does nothing once the bomb is
    // planted, and ReplaceBombOwner acts only while it is.
    ReplaceBombOwner(leave.PlayerActorId());
}

void DefuseGameMode::SetPlayerKilledOnWarmUp(const PlayerKilldData& kill) {
    if (IsMe(kill.VictimID())) {
        if (RoomUI* screen = MatchScreen()) screen->ActivateButtons(RoomUI::kBuyMenuButton, true, false);
        ::SpawnManager::Instance()->PrepareRespawn();
    }
    // Runs on every client and not just the victim's, so all of them hold the same default loadout
    // for that player.
    if (PlayerStats* victim = Stats()->TryFind(kill.VictimID())) victim->Inventory().ResetInventory(DefaultInventory().get());
}

void DefuseGameMode::OnPlayerKilled(EventPlayerKilled& message) {
    const PlayerKilldData kill = message.PlayerKillData();
    if (IsRoomInWarmUp()) {
        SetPlayerKilledOnWarmUp(kill);
    } else {
        CheckTeamKill(kill.VictimTeam());
        if (kill.VictimID() == GameSettings::C4_Owner()) ThrowBackpackBomb();
        if (IsMe(kill.VictimID())) {
            if (RoomUI* screen = MatchScreen()) screen->ActivateButtons(RoomUI::kBuyMenuButton, true, false);
            if (PlayerStats* local = Stats()->TryFind(kill.VictimID())) local->Inventory().ResetToDefault(DefaultInventory().get());
        }
        // Only the killer's own client pays the reward, and a player who kills themselves gets
        // nothing.
        if (IsMe(kill.KillerID()) && kill.KillerID() != kill.VictimID()) {
            InGameDollarManager::Instance()->AddDollar(GainType::KillPlayer);
        }
    }
    // Warm-up kills are counted here as well; they are cleared when ApplyGameStateChanges leaves
    // warm-up.
    UpdateTeamKillScore(kill.KillerTeam());
}

void DefuseGameMode::SetPlayerSpawnedUI(int32_t playerId) {
    // The spawn event arrives for each player, but the buy button and the HUD belong to the local
    // one.
    if (!IsMe(playerId)) return;
    RoomController* room = RoomController::Instance();
    room->HideBuyButton(static_cast<float>(BuyButtonTime()));
    if (IsRoomInWarmUp()) room->ActivateHUD();
}

void DefuseGameMode::OnPlayerSpawn(EventPlayerSpawn& message) {
    const int32_t spawned = message.PlayerSpawnData().PlayerID();
    PlayerNetwork* avatar = Net().FindPlayerByActorID(spawned);
    _tempPlayer = avatar;
    // The carrier's spawn is the moment to hand out the bomb, since the owner is decided before
    // the players appear. For anyone else the bomb is switched off, which clears what an earlier
    // round may have left on the avatar.
    if (spawned == GameSettings::C4_Owner()) {
        ClearAndDistributeBombOwner();
        if (avatar) avatar->ChangeBombActivation(true);
    } else if (avatar) {
        avatar->ChangeBombActivation(false);
    }
    SetPlayerSpawnedUI(spawned);
}

// ---- the bomb

int32_t DefuseGameMode::DecideBombOwner() {
    const std::vector<PlayerStats*> red = Stats()->GetTeamPlayers(PlayerTeam::RedTeam);
    // Without Red players nobody can carry the bomb, and there is no range to draw from.
    if (red.empty()) return -1;
    // The upper bound is exclusive: five Red players give an index from 0 to 4, which can be used
    // on the list directly.
    const int32_t index = engine::Random::Current()->Range(0, static_cast<int32_t>(red.size()));
    return red[static_cast<size_t>(index)]->PlayerId();
}

void DefuseGameMode::ClearAndDistributeBombOwner() {
    const int32_t carrier = GameSettings::C4_Owner();
    for (PlayerStats* record : Stats()->GetTeamPlayers(PlayerTeam::RedTeam)) {
        // Takes the bomb slot away from every Red player but the carrier, so that a bomb from an
        // earlier round does not stay in a second inventory.
        if (record->PlayerId() == carrier) continue;
        record->Inventory().RemoveSlotAndItem(SlotTypes::Special);
        if (IsMe(record->PlayerId())) LocalInventoryManager::Instance()->SwitchWeaponTo(SlotTypes::Primary);
    }
    // What follows concerns the local player's own inventory and display, so only the carrier's
    // client goes on.
    if (!IsMe(carrier)) return;
    if (PlayerStats* local = Stats()->TryFind(carrier)) local->Inventory().BoughtWeapon(kBombId, -1);
    DefuseUI* ui = DefuseUI::Instance();
    ui->StartRoutine(ui->UpdateText_HaveBomb(5.0f));
}

void DefuseGameMode::ThrowBackpackBomb() {
    const GameStates state = State();
    // In these states the bomb is no longer on anyone's back, so there is nothing to drop and the
    // owner's id has to stay as it is.
    if (state == GameStates::BombPlanted || state == GameStates::BombDefused || state == GameStates::RoundEnd) return;
    const int32_t carrier = GameSettings::C4_Owner();
    if (PlayerStats* record = Stats()->TryFind(carrier)) {
        GameNetworkManager& network = Net();
        const auto slot = record->Inventory().CarriedWeapons.find(SlotTypes::Special);
        const auto where = network.AllTransformList.find(carrier);
        // A drop needs both a weapon in the slot and a known position. If either is missing
        // nothing is placed in the world, but the owner is still cleared below.
        if (slot != record->Inventory().CarriedWeapons.end() && slot->second && network.HasTransform(carrier) &&
            where != network.AllTransformList.end() && where->second) {
            PickupDropManager::Instance()->DropWeapon(slot->second, where->second->Position());
        }
    }
    SetBombOwner(-1);
}

// The explosion looks up the bomb's record and credits the damage through the owner's id, so a
// planted bomb needs an owner who is still in the match. The first other Red player in the ordered
// list takes over; if there is none, the leaver's id stays.
void DefuseGameMode::ReplaceBombOwner(int32_t leaverId) {
    if (!Net().IsMaster() || State() != GameStates::BombPlanted || leaverId != GameSettings::C4_Owner()) return;
    for (PlayerStats* record : Stats()->GetOrderedTeamPlayers(PlayerTeam::RedTeam)) {
        if (record->PlayerId() == leaverId) continue;
        SetBombOwner(record->PlayerId());
        return;
    }
}

std::shared_ptr<PlayerWeaponData> DefuseGameMode::CarrierBomb(int32_t carrierId) const {
    const int64_t uniqueId = PlayerInventoryHelper::CalculateUniqueId(static_cast<int16_t>(carrierId), 1, kBombId);
    // A record that already exists under this id is used first. Only without one is the player's
    // backend data searched and copied, and null means that neither source knows the bomb.
    if (PlayerWeaponData::IsExist(uniqueId)) return PlayerWeaponData::Find(uniqueId);
    BackendGameManager* bridge = BackendGameManager::Instance();
    const auto backend = bridge ? bridge->FindPlayerBackendData(static_cast<int16_t>(carrierId)) : nullptr;
    if (!backend) return nullptr;
    const auto found = backend->Weapons().find(kBombId);
    if (found == backend->Weapons().end() || !found->second) return nullptr;
    return PlayerWeaponData::Copy(found->second);
}

void DefuseGameMode::OnBombPlanted(EventBombPlanted& message) {
    GameSettings::C4_Planted() = true;
    const int32_t planter = message.BombPlantData().PlayerId();
    // A plant without a known player sets the planted flag but creates no bomb and pays nobody.
    if (planter == -1) return;
    HandleBombPlant(planter);
    InGameDollarManager::Instance()->AddDollar(GainType::Plant, PlayerTeam::RedTeam);
    InGameController::Instance()->StopRoundTimer();
}

void DefuseGameMode::HandleBombPlant(int32_t planterId) {
    PlayerNetwork* avatar = Net().FindPlayerByActorID(planterId);
    _tempPlayer = avatar;
    // Without a bomb record the id passed on is 0. The bomb is still created, so the round can go
    // on.
    InstantiateC4(C4_PlantPoint(), _c4Data ? PlayerInventoryHelper::CalculateUniqueId(*_c4Data) : 0, planterId);
    // The bomb is on the ground now, so it leaves the planter's inventory. The local planter then
    // needs another weapon in hand, while on other clients only the avatar's bomb has to be
    // hidden.
    if (PlayerStats* record = Stats()->TryFind(planterId)) record->Inventory().RemoveSlotAndItem(SlotTypes::Special);
    if (IsMe(planterId)) {
        LocalInventoryManager::Instance()->SwitchWeaponTo(SlotTypes::Primary);
    } else if (avatar) {
        avatar->ChangeBombActivation(false);
    }
}

void DefuseGameMode::InstantiateC4(const glm::vec3& position, int64_t weaponUniqueId, int32_t bomberId) {
    // The quaternion is written with w first, so these values are the identity and the template is
    // placed without any turn.
    engine::GameObject* bomb = engine::World::Get().Instantiate(_bombWorldTemplate, position, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    _plantedBombReference = bomb;
    // A template that could not be created and one without a C4 component end in the same error;
    // the timer display is switched over either way.
    if (C4* component = bomb ? bomb->GetComponent<C4>() : nullptr) {
        component->Init(weaponUniqueId, bomberId);
    } else {
        engine::LogError("The bomb template " + _bombWorldTemplate + " made no planted bomb");
    }
    DefuseUI::Instance()->UpdateImage_Time_BombIcon(true);
    InGameController::Instance()->StopRoundTimer();
}

void DefuseGameMode::OnBombDefused(EventBombDefused& /*message*/) {
    InGameDollarManager::Instance()->AddDollar(GainType::Defuse, PlayerTeam::BlueTeam);
    // When this request is carried out the state is BombDefused, for which
    // GetWinnerTeamForRoundEnd gives Blue.
    MoveToGameState(GameStates::RoundEnd, 0.05f, false);
}

void DefuseGameMode::OnBombExploded(EventBombExploded& /*message*/) {
    // Set before anything else, because the state stays BombPlanted until the round end is
    // applied, and AttemptToMoveState uses this flag to refuse a defuse in that gap.
    m_bombExploded = true;
    DoBombExplosionDamage();
    InGameController::Instance()->StopRoundTimer();
    MoveToGameState(GameStates::RoundEnd, 0.05f, false);
}

void DefuseGameMode::DoBombExplosionDamage() {
    GameNetworkManager& network = Net();
    // Every member receives the explosion, so without this test each of them would deal the damage
    // again.
    if (!network.IsMaster()) return;
    const glm::vec3 point = C4_PlantPoint();
    for (PlayerNetwork* avatar : network.AllPlayerList()) {
        const float exact = glm::distance(avatar->GetTransform()->Position(), point);
        // Converting NaN or infinity to an integer is undefined, so such a distance is skipped
        // before the cast.
        if (!std::isfinite(exact)) continue;
        // The fraction is cut off, so 30.9 becomes 30 and still counts while 31.0 is out of reach.
        // The result is 0 to 30 and fits the single byte sent below.
        const auto distance = static_cast<int32_t>(exact);
        if (distance > 30) continue;
        const int32_t carrier = GameSettings::C4_Owner();
        _c4Data = CarrierBomb(carrier);
        if (!_c4Data) {
            engine::LogError("The bomb carrier " + std::to_string(carrier) + " has no bomb record; no explosion damage");
            // The record depends on the carrier and not on the avatar, so a missing one would be
            // missing for the rest as well and the loop ends.
            return;
        }
        avatar->BombExplosion(PlayerInventoryHelper::CalculateUniqueId(*_c4Data), static_cast<uint8_t>(distance), carrier);
    }
}
