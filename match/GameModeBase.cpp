/*
 * Carries the part of a match that all modes share: picking the mode class, preparing the
 * per-match copy, listening on the event bus and publishing team totals. InitOnAwake swaps the
 * pointers a copy shares with its asset for managers of its own, and InitOnNewPlayerDataUpdated
 * then registers the handlers and starts the buy menu and damage rules. Destroy undoes both steps,
 * with the registration flag deciding whether there are handlers to remove. Validate stands apart
 * from this cycle: it checks an authored mode while the catalogue is loaded.
 */
#include "match/GameModeBase.h"

#include <stdexcept>

#include "combat/DamageManager.h"
#include "combat/WeaponsSettings.h"
#include "core/EventManager.h"
#include "core/MissingManager.h"
#include "core/Ruvelle_Library.h"
#include "core/events/EventGameStateChange.h"
#include "core/events/EventPlayerDisconnect.h"
#include "core/events/EventPlayerJoinTeam.h"
#include "core/events/EventPlayerSpawn.h"
#include "core/events/EventRequestPlayerStats.h"
#include "match/EventPlayerKilled.h"
#include "match/BasicSpawnManager.h"
#include "match/BuyMenu.h"
#include "match/CharacterTemplateLoader.h"
#include "match/InGameDollarManager.h"
#include "match/PlayerStatManager.h"
#include "match/RoomController.h"
#include "match/modes/BasicGameMode.h"
#include "match/modes/DefuseGameMode.h"
#include "match/modes/FFAGameMode.h"
#include "match/modes/TeamDeathmatchGameMode.h"
#include "network/GameNetworkManager.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"

namespace {
using Keys = Ruvelle::Ruvelle_Library::Sync::GameStateKeys;
using Room = Ruvelle::Ruvelle_Library::RoomProperties;
}  // namespace

GameModeBase::GameModeBase() = default;

// The call is qualified because the derived part is already gone here, so only the base cleanup
// can run. After an explicit Destroy the flag is false and nothing is done twice.
GameModeBase::~GameModeBase() {
    // A copy dropped without Destroy must not stay on the bus.
    if (m_handlersRegistered) GameModeBase::Destroy();
}

// Starts from the basic mode and replaces it when a type has its own class, so a type without one,
// even an out-of-range number, still gives an object. One class can serve several types: LAN gives
// a TeamDeathmatchGameMode whose _type is LAN.
std::shared_ptr<GameModeBase> GameModeBase::Create(GameModeTypes type) {
    std::shared_ptr<GameModeBase> mode = std::make_shared<BasicGameMode>();
    if (type == GameModeTypes::TDM || type == GameModeTypes::NULL_ || type == GameModeTypes::Tournament || type == GameModeTypes::LAN) mode = std::make_shared<TeamDeathmatchGameMode>();
    if (type == GameModeTypes::FFA) mode = std::make_shared<FFAGameMode>();
    if (type == GameModeTypes::DEFUSE) mode = std::make_shared<DefuseGameMode>();
    mode->_type = type;
    return mode;
}

void GameModeBase::InitOnAwake() {
    // Cloning a mode copies only the pointer, so the rules are duplicated here; otherwise changes
    // made during a match would reach the authored asset and later matches.
    _damageManager = _damageManager ? std::make_shared<::DamageManager>(*_damageManager)
                                    : std::make_shared<::DamageManager>();
    // The spawn manager (and its pool) is this match's own, ready before any avatar arrives.
    if (_spawnManager) {
        _spawnManager = _spawnManager->Clone();
    } else {
        // Without an authored one: the basic manager with the authored characters.
        auto basic = std::make_shared<BasicSpawnManager>();
        // When the loader returns no pool, the manager keeps the one it was constructed with.
        if (auto pool = CharacterTemplateLoader::Load()) basic->CharacterPoolingManager = std::move(pool);
        _spawnManager = std::move(basic);
    }
    // Runs after the pool is in place, because Init must see the characters it is to work with.
    _spawnManager->Init();
    // An inventory already set on the mode wins over the authored ids. The new one is stored on
    // this copy only, so the asset stays unresolved and the next match looks its weapons up again.
    if (!_defaultInventory) {
        // Resolved now: the weapon roster is read after the catalogue.
        auto inventory = std::make_shared<::DefaultInventory>();
        const DefaultInventoryIds& ids = _defaultInventoryIds;
        // Without a loaded weapon roster the three weapon slots stay unset, but the random flags
        // and families below are still copied. An id of 0 leaves its slot unset in the same way.
        if (Settings<WeaponsSettings>::IsLoaded()) {
            const WeaponsSettings& weapons = Settings<WeaponsSettings>::Instance();
            if (ids.Melee) inventory->_melee = weapons.GetWeapon(ids.Melee);
            if (ids.Primary) inventory->_primary = weapons.GetWeapon(ids.Primary);
            if (ids.Secondary) inventory->_secondary = weapons.GetWeapon(ids.Secondary);
        }
        inventory->_randomPrimary = ids.RandomPrimary;
        inventory->_randomSecondary = ids.RandomSecondary;
        inventory->_primaryFamilies = ids.PrimaryFamilies;
        inventory->_secondaryFamilies = ids.SecondaryFamilies;
        _defaultInventory = std::move(inventory);
    }
    ChangingGameState = GameStates::NewRoom;
    InGameDollarManager::Instance()->Init(_dollarData);
}

void GameModeBase::InitOnNewPlayerDataUpdated() {
    // Guards against a second registration, which would need a second removal. Only the
    // registration is guarded: the menu, the damage rules and the master's sync below run on each
    // call.
    if (!m_handlersRegistered) {
        EventManager::RegisterHandler<EventRequestPlayerStats, &GameModeBase::OnRequestPlayerStats>(this);
        EventManager::RegisterHandler<EventPlayerDisconnect, &GameModeBase::OnPlayerDisconnect>(this);
        EventManager::RegisterHandler<EventPlayerJoinTeam, &GameModeBase::OnPlayerJoinTeam>(this);
        EventManager::RegisterHandler<EventPlayerKilled, &GameModeBase::OnPlayerKilled>(this);
        EventManager::RegisterHandler<EventPlayerSpawn, &GameModeBase::OnPlayerSpawn>(this);
        EventManager::RegisterHandler<EventGameStateChange, &GameModeBase::OnGameStateChanged>(this);
        m_handlersRegistered = true;
    }
    BuyMenu* menu = RoomController::Instance()->bm.Get();
    // The handlers are already on the bus at this point. Because the flag was set right after
    // registering, Destroy or the destructor still removes them if setup ends here.
    if (!menu) MissingManager::Throw(typeid(BuyMenu));
    menu->Init(_availableWeapons);
    if (_damageManager) _damageManager->Init();
    GameNetworkManager& network = GameNetworkManager::Instance();
    if (network.IsMaster()) {
        // A later master reads it to know the match-end grant is still to be made.
        network.ClearSync();
        network.SetSyncValue(Keys::GameEndRewardsGranted, false);
        network.StartSync();
    }
}

// Handlers go first, so no bus message reaches a mode whose managers are gone. The flag and the
// reset pointers make a second call do nothing. InitOnAwake must have run before: until then the
// damage and spawn managers are still the ones shared with the asset.
void GameModeBase::Destroy() {
    if (m_handlersRegistered) {
        EventManager::UnregisterHandler<EventRequestPlayerStats>(this, &GameModeBase::OnRequestPlayerStats);
        EventManager::UnregisterHandler<EventPlayerDisconnect>(this, &GameModeBase::OnPlayerDisconnect);
        EventManager::UnregisterHandler<EventPlayerJoinTeam>(this, &GameModeBase::OnPlayerJoinTeam);
        EventManager::UnregisterHandler<EventPlayerKilled>(this, &GameModeBase::OnPlayerKilled);
        EventManager::UnregisterHandler<EventPlayerSpawn>(this, &GameModeBase::OnPlayerSpawn);
        EventManager::UnregisterHandler<EventGameStateChange>(this, &GameModeBase::OnGameStateChanged);
        m_handlersRegistered = false;
    }
    if (_damageManager) {
        _damageManager->Destroy();
        _damageManager.reset();
    }
    if (_spawnManager) {
        _spawnManager->Destroy();
        _spawnManager.reset();
    }
}

void GameModeBase::AttemptToMoveState(GameStates /*target*/) {
    // The log text is Turkish and asks for the method to be implemented; the exception below
    // carries the English explanation.
    engine::LogError("krdşm metodu implement eder misin?");
    throw std::runtime_error("This game mode cannot move the match to another state");
}

namespace {

// Shared by both score updates: the caller passes the two room keys and the statistic to read. For
// RedTeam, UpdateTeamScore thus writes GetTeamRoundScore(RedTeam) under RedTeamScore. The total is
// read at the moment of the call, so the statistics must be updated first. Clients other than the
// master return without publishing.
void PublishTeamValue(PlayerTeam team, const char* blueKey, const char* redKey, int16_t (PlayerStatManager::*read)(PlayerTeam)) {
    if (team != PlayerTeam::BlueTeam && team != PlayerTeam::RedTeam) return;
    GameNetworkManager& network = GameNetworkManager::Instance();
    if (!network.IsMaster()) return;
    PlayerStatManager* stats = PlayerStatManager::Instance();
    network.ClearSync();
    network.SetSyncValue(team == PlayerTeam::BlueTeam ? blueKey : redKey, (stats->*read)(team));
    network.StartSync();
}

}  // namespace

void GameModeBase::UpdateTeamKillScore(PlayerTeam team) {
    PublishTeamValue(team, Room::BlueTeamKillScore, Room::RedTeamKillScore, &PlayerStatManager::GetTeamTotalKillScore);
}

void GameModeBase::UpdateTeamScore(PlayerTeam team) {
    PublishTeamValue(team, Room::BlueTeamScore, Room::RedTeamScore, &PlayerStatManager::GetTeamRoundScore);
}

void GameModeBase::InitStartGameState() {
    // NewRoom doubles as the mark for no start state, so it is never requested.
    if (_gameStartState != GameStates::NewRoom) MoveToGameState(_gameStartState, 0.1f, false);
}

std::shared_ptr<MapSettings> GameModeBase::RandomMap() const {
    if (Maps.empty()) return nullptr;
    // The result is used directly as an index, so Range must stay below its upper bound: with 3
    // maps, 0 to 2. The empty case is handled first because it has no valid index.
    return Maps[static_cast<size_t>(engine::Random::Current()->Range(0, static_cast<int32_t>(Maps.size())))];
}

// Gives 0 when there are no damage rules, as after Destroy.
float GameModeBase::InvulnerabilityTime() const { return _damageManager ? static_cast<float>(_damageManager->IlvulTime) : 0.0f; }

// Team A is Blue and team B, below, is Red.
int32_t GameModeBase::TeamACount() const {
    return PlayerStatManager::Instance()->GetSelectedTeamPlayerCount(PlayerTeam::BlueTeam);
}

int32_t GameModeBase::TeamBCount() const {
    return PlayerStatManager::Instance()->GetSelectedTeamPlayerCount(PlayerTeam::RedTeam);
}

// Stops at the first bad field. It must run after the maps have been attached, since an empty list
// is rejected.
void GameModeBase::Validate(const std::string& file) const {
    const auto fail = [&file](const std::string& field, const std::string& problem) {
        throw engine::AssetError(file, field + ": " + problem);
    };
    if (GameModeName.empty()) fail("GameModeName", "expected a name");
    if (static_cast<int32_t>(_type) < 0 || static_cast<int32_t>(_type) > static_cast<int32_t>(GameModeTypes::LAN))
        fail("Type", "expected a mode type 0 to 7");
    if (static_cast<int32_t>(_gameStartState) < 0 ||
        static_cast<int32_t>(_gameStartState) > static_cast<int32_t>(GameStates::GameEnd))
        fail("_gameStartState", "expected a game state 0 to 8");
    // Written as a negated comparison so that NaN fails too, which a plain "<= 0" would let
    // through.
    if (!(_roundDuration > 0.0f)) fail("_roundDuration", "expected seconds above 0");
    if (_delayBetweenRounds < 0.0f) fail("_delayBetweenRounds", "expected seconds of at least 0");
    if (_leaveRoomAfterSeconds < 0.0f) fail("_leaveRoomAfterSeconds", "expected seconds of at least 0");
    if (_waitBeforeRespawn < 0) fail("_waitBeforeRespawn", "expected seconds of at least 0");
    if (_buyButtonTime < 0) fail("_buyButtonTime", "expected seconds of at least 0");
    if (Maps.empty()) fail("Maps", "expected at least one map");
    // An asset must author its damage rules, although InitOnAwake can make default ones for a mode
    // without them.
    if (!_damageManager) fail("_damageManager", "expected the damage rules");
    const ::DollarData& money = _dollarData;
    // The seven amounts share one check, so the error names _dollarData and not the single amount.
    for (int32_t amount : {money.MaxCurrency(), money.KillPlayerReward(), money.WinRoundReward(), money.LoseRoundReward(),
                           money.PlantBombReward(), money.DefuseBombReward(), money.RoundStartReward()})
        if (amount < 0) fail("_dollarData", "expected amounts of at least 0");
}
