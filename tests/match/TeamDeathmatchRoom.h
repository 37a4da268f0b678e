#pragma once
// Clients of one team deathmatch room on the Harbor map, each with the match scene the app builds
// (MatchScene) running team deathmatch (or the options' mode) with the test's round time, and a
// rifle for every player that kills with one torso hit.
//
//   TdmRoom room(3, {.roundDuration = 6.0f});
//   room.OpenInTurn();                        // each client enters, its panel joins a team
//   room.StepUntilAlive({1, 2, 3});
//   room.Shoot(1, 2);                         // player 1 hits player 2 on the torso
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/BackendDataManager.h"
#include "backend/BackendLocalLayer.h"
#include "backend/BackendDataSettings.h"
#include "backend/PlayerBackendData.h"
#include "backend/CatalogWeaponData.h"
#include "backend/OwnerProfile.h"
#include "backend/PlayerInventoryHelper.h"
#include "backend/PlayerWeaponData.h"
#include "combat/DamageManager.h"
#include "combat/WeaponRosterLoader.h"
#include "combat/WeaponsSettings.h"
#include "core/EventManager.h"
#include "core/events/EventGameStateChange.h"
#include "hud/GameEndScoreboard.h"
#include "match/EloSettings.h"
#include "hud/RoomUI.h"
#include "match/GameModeBase.h"
#include "match/InGameController.h"
#include "match/PlayerStatManager.h"
#include "match/RoomController.h"
#include "match/TeamSelectPanel.h"
#include "network/GameNetworkManager.h"
#include "network/PlayerNetwork.h"
#include "platform/backend/PlayerCombinedInfoRequest.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Script.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "tests/support/MatchSession.h"
#include "tests/support/ViewTemplates.h"

namespace torvex::test {

// The states one client applied, with the game time of each.
class TdmStateProbe : public engine::Script {
public:
    std::vector<std::pair<GameStates, float>> applied;

    int Count(GameStates state) const {
        return static_cast<int>(std::count_if(applied.begin(), applied.end(), [&](const auto& a) { return a.first == state; }));
    }
    std::optional<float> LastTime(GameStates state) const {
        for (auto it = applied.rbegin(); it != applied.rend(); ++it) {
            if (it->first == state) return it->second;
        }
        return std::nullopt;
    }
    bool Last(GameStates state) const { return !applied.empty() && applied.back().first == state; }

protected:
    void Awake() override { EventManager::RegisterHandler<EventGameStateChange>(this, &TdmStateProbe::OnState); }
    void OnDestroy() override { EventManager::UnregisterHandler<EventGameStateChange>(this, &TdmStateProbe::OnState); }

private:
    void OnState(EventGameStateChange& m) { applied.emplace_back(m.GameStateNew(), engine::Time::time()); }
};

struct TdmOptions {
    float roundDuration = 6.0f;
    int32_t waitBeforeRespawn = 1;
    bool teamPanel = true;  // without it the test joins the teams
    uint8_t maxPlayers = 4;
    bool logIn = false;     // see MatchSessionOptions::logIn
    GameModeTypes mode = GameModeTypes::TDM;  // the mode type the room plays, with its class
    // The display names the members publish, by client; none: "Player<n>".
    std::vector<std::string> names = {};
};

// The rifle (id 1) in the world's roster and in the catalog of its data manager: one torso hit kills.
// The roster also holds the authored bomb, as the match scene's loadout needs it.
inline void InstallRifle(engine::World& world, PlayerService::Data::BackendDataManager& data) {
    constexpr uint8_t kRifle = 1;
    data.SetSettings(std::make_shared<BackendDataSettings>());
    if (Settings<WeaponsSettings>::IsLoaded()) Settings<WeaponsSettings>::DestroyInstance();
    Settings<WeaponsSettings>::Init(std::make_shared<WeaponsSettings>(), true);
    WeaponRosterLoader loader(world.GetAssets());
    const auto loaded = loader.ReadWeapon({{"ID", kRifle},
                                           {"Name", "Rifle"},
                                           {"WeaponType", "Rifle"},
                                           {"SlotType", "Primary"},
                                           {"FPSTemplate", "fp/match_rifle"},
                                           {"TPSTemplate", "tp/match_rifle"},
                                           {"Skins", nlohmann::json::array({SkinJson(kRifle, 0, "Factory")})}},
                                          "match test rifle");
    Settings<WeaponsSettings>::Instance().AllWeaponData.push_back(loaded.Weapon);
    // The match scene's loadout holds the authored bomb.
    constexpr const char* kBombFile = "weapons/bomb.json";
    Settings<WeaponsSettings>::Instance().AllWeaponData.push_back(
        loader.ReadWeapon(world.GetAssets().ReadJson(kBombFile), kBombFile).Weapon);
    PlayerService::Data::CustomDataTable table{{"Total_Level_Count", "1"}, {"Price", "100"}};
    for (const auto& [field, value] : {std::pair{"Damage", "100"}, std::pair{"AmmoPerClip", "30"},
                                       std::pair{"MaxAmmo", "90"}, std::pair{"FireRate", "0.1"},
                                       std::pair{"Range", "100"}, std::pair{"SC", "0"}, std::pair{"HC", "-1"},
                                       std::pair{"R_PlayerLevel", "1"}}) {
        table[std::string("L1_") + field] = value;
    }
    data.WeaponCatalogItems()[kRifle] =
        std::make_shared<PlayerService::Data::CatalogWeaponData>("Rifle", loaded.Weapon, std::vector<std::string>{}, table);
}

class TdmRoom {
public:
    static constexpr uint8_t kRifle = 1;
    static constexpr int16_t kRifleInstance = 7;
    static constexpr uint8_t kTorso = 2;

    TdmRoom(int clients, TdmOptions options)
        : match(clients, SessionOptions(options, [this](int client, engine::World& world) { BeforeScene(client, world); })),
          m_options(options),
          m_states(static_cast<size_t>(clients), nullptr),
          m_boards(static_cast<size_t>(clients), nullptr) {}

    static int32_t PlayerOf(int client) { return client + 1; }

    // Enters the client and starts its match scene, whose backend bridge resumes the messages and
    // announces the player or asks the master for the snapshot. Client 0 is a lobby player whose
    // Elo split puts him on Blue; the others come later and take what the rules allow.
    void Open(int client) {
        match.EnterRoom(client);
        match.BuildScene(client);
        match.Run(client, [&](engine::World&) { AfterScene(client); });
        match.StartHandshake(client);
    }

    // Opens the clients one after the other, each once the one before has joined its team.
    void OpenInTurn() {
        for (int i = 0; i < match.ClientCount(); ++i) {
            Open(i);
            if (!m_options.teamPanel) continue;
            ASSERT_TRUE(match.StepUntil([&] { return TeamOf(i, PlayerOf(i)) != PlayerTeam::None; }, 900)) << i;
        }
    }

    // The team the client's records give the player.
    PlayerTeam TeamOf(int client, int32_t player) {
        PlayerTeam team = PlayerTeam::None;
        match.Run(client, [&](engine::World&) {
            if (const PlayerStats* record = PlayerStatManager::Instance()->TryFind(player)) team = record->PlayerTeamValue();
        });
        return team;
    }

    // On the client, its copy of the player's avatar (none before it was placed).
    template <class F>
    void WithAvatar(int client, int32_t player, F fn) {
        match.Run(client, [&](engine::World&) { fn(GameNetworkManager::Instance().FindPlayerByActorID(player)); });
    }

    // Every client has a living, unshielded avatar of every given player.
    bool AliveEverywhere(const std::vector<int32_t>& players) {
        for (int c = 0; c < match.ClientCount(); ++c) {
            for (int32_t p : players) {
                bool alive = false;
                WithAvatar(c, p, [&](PlayerNetwork* a) { alive = a && !a->PlayerKilled() && !a->IlvulOn(); });
                if (!alive) return false;
            }
        }
        return true;
    }

    // The shooter's client hits its copy of the victim's avatar on the torso with the shooter's rifle.
    void Shoot(int32_t shooter, int32_t victim) {
        WithAvatar(shooter - 1, victim, [&](PlayerNetwork* avatar) {
            ASSERT_NE(avatar, nullptr);
            avatar->DamagePlayer(
                PlayerService::Helper::PlayerInventoryHelper::CalculateUniqueId(static_cast<int16_t>(shooter), kRifleInstance, kRifle),
                kTorso);
        });
    }

    TdmStateProbe& States(int client) { return *m_states.at(static_cast<size_t>(client)); }
    GameEndScoreboard& Board(int client) { return *m_boards.at(static_cast<size_t>(client)); }
    bool AllLast(GameStates state) {
        for (int i = 0; i < match.ClientCount(); ++i) {
            if (m_states[static_cast<size_t>(i)] && !States(i).Last(state)) return false;
        }
        return true;
    }

    // What the shared backend holds for the client's account (logIn): currencies and statistics.
    nlohmann::json Holdings(int client) {
        platform::backend::PlayerCombinedInfoRequest request;
        request.GetUserVirtualCurrency = true;
        request.GetPlayerStatistics = true;
        const auto info = match.Clients().Backend().Server().GetPlayerCombinedInfo(match.Ticket(client), request);
        EXPECT_TRUE(info.Ok()) << client;
        nlohmann::json out = nlohmann::json::object();
        if (!info.Ok()) return out;
        for (const auto& [code, amount] : *info.Value().UserVirtualCurrency) out[code] = amount;
        for (const auto& statistic : *info.Value().PlayerStatistics) out[statistic.StatisticName] = statistic.Value;
        return out;
    }
    std::vector<nlohmann::json> AllHoldings() {
        std::vector<nlohmann::json> all;
        for (int c = 0; c < match.ClientCount(); ++c) all.push_back(Holdings(c));
        return all;
    }

    // After the match ended (logIn): the master's grant reached the backend, which paid every player
    // once, as his own client counted the match: his kills and deaths, one round, and the shipped
    // rewards (soft currency 50, 20 a kill and 150 for a win; experience 5, 2 a kill and 10 for a
    // win), the win as his client showed it. before: AllHoldings() before the match.
    void ExpectEachPaidOnce(const std::vector<nlohmann::json>& before) {
        const auto delta = [&](const nlohmann::json& now, int c, const char* key) {
            return now.value(key, 0) - before.at(static_cast<size_t>(c)).value(key, 0);
        };
        const bool paid = match.StepUntil([&] {
            for (int c = 0; c < match.ClientCount(); ++c) {
                if (delta(Holdings(c), c, "Round") < 1) return false;
            }
            return true;
        }, 600);
        EXPECT_TRUE(paid) << "the grant never reached the backend";
        match.StepSeconds(1.0f);  // a repeat would have come by now
        for (int c = 0; c < match.ClientCount(); ++c) {
            SCOPED_TRACE(c);
            int32_t kills = -1;
            int32_t deaths = -1;
            bool won = false;
            match.Run(c, [&](engine::World&) {
                if (const PlayerStats* record = PlayerStatManager::Instance()->TryFind(PlayerOf(c))) {
                    kills = record->KillCount;
                    deaths = record->DeathCount;
                }
                won = InGameController::Instance()->CurrentGameMode()->GetLocalMatchResult() == MatchResult::Won;
            });
            const nlohmann::json now = Holdings(c);
            EXPECT_EQ(delta(now, c, "Round"), 1);
            EXPECT_EQ(delta(now, c, "Kill"), kills);
            EXPECT_EQ(delta(now, c, "Death"), deaths);
            EXPECT_EQ(delta(now, c, "SC"), 50 + 20 * kills + (won ? 150 : 0));
            EXPECT_EQ(delta(now, c, "Experience"), 5 + 2 * kills + (won ? 10 : 0));
        }
    }

    MatchSession match;

private:
    // Team deathmatch from RoundStart with the test's round time.
    static MatchSessionOptions SessionOptions(const TdmOptions& options,
                                              std::function<void(int, engine::World&)> beforeScene) {
        std::shared_ptr<GameModeBase> asset = GameModeBase::Create(options.mode);
        asset->_damageManager = std::make_shared<DamageManager>();
        asset->_damageManager->IlvulTime = 1;
        asset->_gameStartState = GameStates::RoundStart;
        asset->_roundDuration = options.roundDuration;
        asset->_waitBeforeRespawn = options.waitBeforeRespawn;
        asset->_buyButtonTime = 1;
        MatchSessionOptions session;
        session.delayAfterMapOpened = 0.5f;
        session.mode = options.mode;
        session.maxPlayers = options.maxPlayers;
        session.networkTimeFollowsFrames = true;
        session.modeAsset = asset;
        session.beforeScene = std::move(beforeScene);
        session.logIn = options.logIn;
        return session;
    }

    // The backend records and the rifle the loading scene would have left.
    void BeforeScene(int client, engine::World& world) {
        auto* data = engine::GameObject::Create("BackendDataManager")->AddComponent<PlayerService::Data::BackendDataManager>();
        InstallRifle(world, *data);
        // Every member's backend record, as the members' published data would give it.
        for (int k = 0; k < match.ClientCount(); ++k) {
            const std::string backendId = match.PlayerId(k);
            auto record = std::make_shared<PlayerService::Data::PlayerBackendData>(backendId);
            const std::string name = k < static_cast<int>(m_options.names.size()) ? m_options.names[static_cast<size_t>(k)]
                                                                                   : "Player" + std::to_string(k + 1);
            record->InitializePlayerInfo(backendId, "", "", name, "", 3, 0, 0, 0, 0, 1200, false);
            data->BackendDataList()[backendId] = std::move(record);
        }
        std::shared_ptr<PlayerService::Data::PlayerWeaponData> ownRifle;
        for (int32_t id = 1; id <= match.ClientCount(); ++id) {
            auto owner = std::make_shared<PlayerService::Data::OwnerProfile>("Player" + std::to_string(id),
                                                                             match.PlayerId(id - 1),
                                                                             static_cast<int16_t>(id));
            auto rifle = PlayerService::Data::PlayerWeaponData::Create(kRifle, kRifleInstance, static_cast<int16_t>(id), 1, 0, owner);
            if (id == PlayerOf(client)) ownRifle = std::move(rifle);
        }
        // The local player's cache, as the loading scene's backend managers leave it after login.
        auto* local = engine::GameObject::Create("BackendLocalLayer")->AddComponent<PlayerService::Local::BackendLocalLayer>();
        local->Id = match.PlayerId(client);
        local->Level = 3;
        local->SetDisplayName(client < static_cast<int>(m_options.names.size()) ? m_options.names[static_cast<size_t>(client)]
                                                                                : "Player" + std::to_string(client + 1));
        local->SetElo(1200);
        if (ownRifle) local->Weapons[kRifle] = ownRifle;
        EloSettings& elo = Settings<EloSettings>::Instance();
        elo.TeamByEloHelperList.clear();
        if (client == 0) {
            elo.TeamByEloHelperList.emplace_back(1, 1200);
            elo.TeamByEloHelperList.back().TargetTeam = PlayerTeam::BlueTeam;
        }
    }

    void AfterScene(int client) {
        const MatchSceneObjects& scene = match.Scene(client);
        m_boards[static_cast<size_t>(client)] = scene.Results;
        m_states[static_cast<size_t>(client)] = scene.Room->GetGameObject()->AddComponent<TdmStateProbe>();
        // Without the panel the test joins the teams itself.
        if (!m_options.teamPanel) engine::DestroyImmediate(scene.TeamPanel->GetGameObject());
    }

    TdmOptions m_options;
    std::vector<TdmStateProbe*> m_states;
    std::vector<GameEndScoreboard*> m_boards;
};

}  // namespace torvex::test
