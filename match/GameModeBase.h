#pragma once
// Base of every game-mode asset: the mode's tunables, and the fixed set of operations through
// which the in-match controller drives the per-match copy of the selected mode. The operations
// are declared in their dispatch order; a derived mode gets the six bus messages in its
// overrides without registering anything itself.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "combat/DamageManager.h"
#include "combat/PlayerNetworkSettings.h"
#include "core/GameEnums.h"
#include "core/JsonHelper.h"
#include "match/DefaultInventory.h"
#include "match/DollarData.h"
#include "match/GameModeSettings.h"
#include "match/KillCamManagerSettings.h"
#include "match/MapSettings.h"
#include "match/SpawnManagerBase.h"

class PlayerStats;
class EventRequestPlayerStats;
class EventPlayerDisconnect;
class EventPlayerJoinTeam;
class EventPlayerSpawn;
class EventPlayerKilled;
class EventGameStateChange;

// The default loadout as authored: weapon ids (0: none) and the families of randomised slots,
// resolved against the weapon roster when a match starts.
struct DefaultInventoryIds {
    static constexpr const char* kTypeName = "DefaultInventory";
    int32_t Melee = 0;
    int32_t Primary = 0;
    int32_t Secondary = 0;
    bool RandomPrimary = false;
    bool RandomSecondary = false;
    std::vector<WeaponTypes> PrimaryFamilies;
    std::vector<WeaponTypes> SecondaryFamilies;

    static auto JsonFields() {
        return JsonHelper::Fields(JsonHelper::Field("Melee", &DefaultInventoryIds::Melee),
                                  JsonHelper::Field("Primary", &DefaultInventoryIds::Primary),
                                  JsonHelper::Field("Secondary", &DefaultInventoryIds::Secondary),
                                  JsonHelper::Field("RandomPrimary", &DefaultInventoryIds::RandomPrimary),
                                  JsonHelper::Field("RandomSecondary", &DefaultInventoryIds::RandomSecondary),
                                  JsonHelper::Field("PrimaryFamilies", &DefaultInventoryIds::PrimaryFamilies),
                                  JsonHelper::Field("SecondaryFamilies", &DefaultInventoryIds::SecondaryFamilies));
    }
};

class GameModeBase {
public:
    static constexpr const char* kTypeName = "GameModeBase";

    GameModeBase();
    GameModeBase(const GameModeBase& other) = default;
    GameModeBase& operator=(const GameModeBase& other) = default;
    virtual ~GameModeBase();

    // The asset class that runs a mode type (the basic mode until the other modes land).
    static std::shared_ptr<GameModeBase> Create(GameModeTypes type);
    // The per-match copy: shares every sub-asset; InitOnAwake gives it damage rules of its own.
    virtual std::shared_ptr<GameModeBase> Clone() const = 0;
    // The settings of the mode's own beyond the base's, read from the same asset.
    virtual void ReadOwnSettings(const nlohmann::json& /*json*/) {}

    // 1. Once, right after the copy is made: own damage rules, the loadout resolved, no state
    //    being entered. Overrides call the base first.
    virtual void InitOnAwake();
    // 2. Once, when the local player has joined the match room: the six bus handlers, the damage
    //    rules; the master marks the match-end grant as not made ("gerg" false). Overrides call
    //    the base first.
    virtual void InitOnNewPlayerDataUpdated();
    // 3. Before the copy goes away: the handlers and the owned damage rules are released.
    virtual void Destroy();
    // 4. Every frame once the local player has joined.
    virtual void Update() = 0;
    // 5, 6. The mode's saved play counter.
    virtual int32_t GameModeCount() const = 0;
    virtual void SetGameModeCount(int32_t value) = 0;

protected:
    // 7-12. Bus messages, from InitOnNewPlayerDataUpdated until Destroy.
    virtual void OnRequestPlayerStats(EventRequestPlayerStats& message) = 0;
    virtual void OnPlayerDisconnect(EventPlayerDisconnect& message) = 0;
    virtual void OnPlayerJoinTeam(EventPlayerJoinTeam& message) = 0;
    virtual void OnPlayerSpawn(EventPlayerSpawn& message) = 0;
    virtual void OnPlayerKilled(EventPlayerKilled& message) = 0;
    virtual void OnGameStateChanged(EventGameStateChange& message) = 0;

public:
    // 13. The round winner the master publishes; None in modes without round winners.
    virtual PlayerTeam GetWinnerTeamForRoundEnd() = 0;
    // 14. Asks for the match to move to the state; the current state is never asked for again.
    virtual void MoveToGameState(GameStates target, float delay, bool safeCheck) = 0;
    // 15. On the master, publishes the state. Every networked mode overrides it: the base logs
    //     and throws.
    virtual void AttemptToMoveState(GameStates target);
    // 16. Every client, when the master's state change arrives.
    virtual void ApplyGameStateChanges(GameStates target) = 0;
    // 17-21. The controller's calls as each state is applied.
    virtual void WarmUp() = 0;
    virtual void RoundStart() = 0;
    virtual void RoundEnd() = 0;
    virtual void RestartRound() = 0;
    virtual void GameEnd() = 0;
    // 22, 23. Whether the local player may join Blue, Red now.
    virtual bool IsCounterTeamSelectable() = 0;
    virtual bool IsTerroristTeamSelectable() = 0;
    // 24.
    virtual void DeclareRoundWinner(PlayerTeam winner) = 0;
    // 25, 26.
    virtual MatchResult GetLocalMatchResult() = 0;
    virtual std::map<PlayerStats*, MatchResult> GetAllMatchResults() = 0;

protected:
    // 27, 28. The master publishes the team's kill total, round score; other teams publish nothing.
    virtual void UpdateTeamKillScore(PlayerTeam team);
    virtual void UpdateTeamScore(PlayerTeam team);

public:
    // Asks for the start state after 0.1 s; nothing when the mode has none.
    void InitStartGameState();

    GameModeTypes Type() const { return _type; }
    // One of the maps at random; none when the mode has none.
    std::shared_ptr<MapSettings> RandomMap() const;
    const std::shared_ptr<::DefaultInventory>& DefaultInventory() const { return _defaultInventory; }
    // The mode's damage rules; the per-match copy's own after InitOnAwake.
    const std::shared_ptr<::DamageManager>& DamageManager() const { return _damageManager; }
    void SetDamageManager(std::shared_ptr<::DamageManager> value) { _damageManager = std::move(value); }
    // The mode's spawn manager; the per-match copy's own (initialised) after InitOnAwake.
    const std::shared_ptr<SpawnManagerBase>& SpawnManager() const { return _spawnManager; }
    void SetSpawnManager(std::shared_ptr<SpawnManagerBase> value) { _spawnManager = std::move(value); }
    // The avatar settings (name tags, damage shake, hit sounds, aim smoothing); none when not authored.
    const std::shared_ptr<::PlayerNetworkSettings>& PlayerNetworkSettings() const { return _playerNetworkSettings; }
    // The killcam settings; none when not authored (the killcam then uses its defaults).
    const std::shared_ptr<KillCamManagerSettings>& KillCamSettings() const { return _killCamSettings; }
    const ::DollarData& DollarData() const { return _dollarData; }
    float RoomCloseValue() const { return _roundCloseOption; }
    GameStates GameStartState() const { return _gameStartState; }
    float RoundDuration() const { return _roundDuration; }
    void SetRoundDuration(float value) { _roundDuration = value; }
    void SetRoundDuration(int32_t seconds) { _roundDuration = static_cast<float>(seconds); }
    float DelayBetweenRounds() const { return _delayBetweenRounds; }
    float LeaveRoomAfterSeconds() const { return _leaveRoomAfterSeconds; }
    int32_t WaitBeforeRespawn() const { return _waitBeforeRespawn; }
    int32_t BuyButtonTime() const { return _buyButtonTime; }
    float InvulnerabilityTime() const;
    bool BuyWeaponsWithCurrency() const { return _buyWeaponsWithCurrency; }
    int32_t FreezeTime() const { return _freezeTime; }
    bool CanChangeTeamsInGame() const { return _canChangeTeamsInGame; }
    bool KeepPickedWeapon() const { return _keepPickedWeapon; }
    const std::vector<int32_t>& AvailableWeapons() const { return _availableWeapons; }
    int32_t TeamACount() const;
    int32_t TeamBCount() const;
    // Whether the bus handlers of operations 7-12 are registered now.
    bool HandlersRegistered() const { return m_handlersRegistered; }

    // Throws engine::AssetError naming the file and the field when a value cannot be played.
    void Validate(const std::string& file) const;

    std::string GameModeName;
    bool ProcessELO = false;
    GameModeTypes _type = GameModeTypes::TDM;
    bool IsTeamGame = true;
    std::string LocalizedName;  // localisation terms
    std::string LocalizedDescription;
    std::vector<std::shared_ptr<MapSettings>> Maps;
    GameModeSettings::GameModeUnlockDetail UnlockDetail;
    std::shared_ptr<::DamageManager> _damageManager;
    std::shared_ptr<SpawnManagerBase> _spawnManager;
    // Shared with the authored asset by every per-match copy; none when the asset names none.
    std::shared_ptr<::PlayerNetworkSettings> _playerNetworkSettings;
    std::shared_ptr<KillCamManagerSettings> _killCamSettings;
    ::DollarData _dollarData;  // handed to the match's money manager
    float _roundCloseOption = 1.0f;
    GameStates _gameStartState = GameStates::NewRoom;
    float _roundDuration = 0.0f;
    float _delayBetweenRounds = 0.0f;
    float _leaveRoomAfterSeconds = 0.0f;
    int32_t _waitBeforeRespawn = 0;
    int32_t _buyButtonTime = 0;
    bool _buyWeaponsWithCurrency = false;
    int32_t _freezeTime = 0;
    bool _canChangeTeamsInGame = false;
    std::shared_ptr<::DefaultInventory> _defaultInventory;
    DefaultInventoryIds _defaultInventoryIds;
    std::vector<int32_t> _availableWeapons;  // weapon ids on sale
    bool _keepPickedWeapon = false;
    // The state the master is publishing now; NewRoom when none.
    GameStates ChangingGameState = GameStates::NewRoom;

    static auto JsonFields() {
        using G = GameModeBase;
        return JsonHelper::Fields(
            JsonHelper::Field("GameModeName", &G::GameModeName), JsonHelper::Field("ProcessELO", &G::ProcessELO),
            JsonHelper::Field("Type", &G::_type), JsonHelper::Field("IsTeamGame", &G::IsTeamGame),
            JsonHelper::Field("LocalizedName", &G::LocalizedName),
            JsonHelper::Field("LocalizedDescription", &G::LocalizedDescription),
            JsonHelper::Field("UnlockDetail", &G::UnlockDetail), JsonHelper::Field("_damageManager", &G::_damageManager),
            JsonHelper::Field("_killCamSettings", &G::_killCamSettings),
            JsonHelper::Field("_dollarData", &G::_dollarData),
            JsonHelper::Field("_roundCloseOption", &G::_roundCloseOption),
            JsonHelper::Field("_gameStartState", &G::_gameStartState),
            JsonHelper::Field("_roundDuration", &G::_roundDuration),
            JsonHelper::Field("_delayBetweenRounds", &G::_delayBetweenRounds),
            JsonHelper::Field("_leaveRoomAfterSeconds", &G::_leaveRoomAfterSeconds),
            JsonHelper::Field("_waitBeforeRespawn", &G::_waitBeforeRespawn),
            JsonHelper::Field("_buyButtonTime", &G::_buyButtonTime),
            JsonHelper::Field("_buyWeaponsWithCurrency", &G::_buyWeaponsWithCurrency),
            JsonHelper::Field("_freezeTime", &G::_freezeTime),
            JsonHelper::Field("_canChangeTeamsInGame", &G::_canChangeTeamsInGame),
            JsonHelper::Field("_defaultInventory", &G::_defaultInventoryIds),
            JsonHelper::Field("_availableWeapons", &G::_availableWeapons),
            JsonHelper::Field("_keepPickedWeapon", &G::_keepPickedWeapon));
    }

private:
    // A copy starts unregistered, whatever its original is.
    struct RegisteredFlag {
        bool value = false;
        RegisteredFlag() = default;
        RegisteredFlag(const RegisteredFlag& /*other*/) {}
        RegisteredFlag& operator=(const RegisteredFlag& /*other*/) { return *this; }
        operator bool() const { return value; }
        RegisteredFlag& operator=(bool v) {
            value = v;
            return *this;
        }
    };
    RegisteredFlag m_handlersRegistered;
};
