#pragma once
// Clients of one bomb-mode room on Harbor (the team deathmatch room's scene and rifle, the bomb
// in every player's record), the first round starting once everybody is on a team:
//
//   DefuseRoom bomb([](DefuseGameMode& m) { m._bombPlantTime = 1; });
//   bomb.Open();
//   bomb.StepUntilAllIn(GameStates::Playing);
//   bomb.Plant(bomb.Carrier(0));
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "backend/BackendDataManager.h"
#include "backend/CatalogWeaponData.h"
#include "backend/OwnerProfile.h"
#include "backend/PlayerBackendData.h"
#include "backend/PlayerWeaponData.h"
#include "core/GameSettings.h"
#include "hud/DefuseUI.h"
#include "match/InGameDollarManager.h"
#include "match/modes/DefuseGameMode.h"
#include "platform/realtime/InProcessRoomClient.h"
#include "platform/ui/HoldButton.h"
#include "platform/ui/PointerEventData.h"
#include "tests/match/TeamDeathmatchRoom.h"

namespace torvex::test {

// The middle of bomb site A, on the ground.
inline const glm::vec3 kSiteA{26.0f, 0.0f, -16.0f};

class DefuseRoom {
public:
    using Tune = std::function<void(DefuseGameMode&)>;

    explicit DefuseRoom(Tune tune = {}, int clients = 4)
        : room(clients, {.roundDuration = 60.0f,
                         .maxPlayers = static_cast<uint8_t>(std::max(clients, 4)),
                         .mode = GameModeTypes::DEFUSE}),
          m_tune(std::move(tune)) {}

    // Every client in, its copy of the mode tuned before it plays, each on a team.
    void Open() { Open(0, room.match.ClientCount()); }
    // Clients first to first + count - 1.
    void Open(int first, int count) {
        for (int i = first; i < first + count; ++i) {
            room.Open(i);
            room.match.Run(i, [&](engine::World&) {
                DefuseGameMode& mode = Mode();
                // The first round starts once everybody is on a team.
                mode._gameStartState = GameStates::WarpUp;
                mode._roundStartPlayers = room.match.ClientCount();
                mode._warmupToRoundStartDelay = 1;
                mode._delayBetweenRounds = 0.5f;
                if (m_tune) m_tune(mode);
            });
            room.match.Run(i, [&](engine::World&) { GiveEverybodyTheBomb(); });
            ASSERT_TRUE(room.match.StepUntil([&] { return room.TeamOf(i, TdmRoom::PlayerOf(i)) != PlayerTeam::None; }, 900)) << i;
        }
    }

    // Every player's backend record owns the bomb, as the backend hands it to everybody.
    void GiveEverybodyTheBomb() {
        using namespace PlayerService::Data;
        BackendDataManager* data = BackendDataManager::Instance();
        CustomDataTable table{{"Total_Level_Count", "1"}, {"Price", "0"}};
        for (const auto& [field, value] : {std::pair{"Damage", "0"}, std::pair{"AmmoPerClip", "1"}, std::pair{"MaxAmmo", "1"},
                                           std::pair{"FireRate", "1"}, std::pair{"Range", "1"}, std::pair{"SC", "0"},
                                           std::pair{"HC", "-1"}, std::pair{"R_PlayerLevel", "1"}}) {
            table[std::string("L1_") + field] = value;
        }
        data->WeaponCatalogItems()[kBomb] = std::make_shared<CatalogWeaponData>(
            "Bomb", Settings<WeaponsSettings>::Instance().GetWeapon(kBomb), std::vector<std::string>{}, table);
        for (int k = 0; k < room.match.ClientCount(); ++k) {
            const auto id = static_cast<int16_t>(TdmRoom::PlayerOf(k));
            auto owner = std::make_shared<OwnerProfile>("Player" + std::to_string(id), room.match.PlayerId(k), id);
            data->BackendDataList().at(room.match.PlayerId(k))
                ->AddWeaponToInventory(std::to_string(kBomb), PlayerWeaponData::Create(kBomb, 1, id, 1, 0, owner));
        }
    }

    static constexpr uint8_t kBomb = 21;

    static DefuseGameMode& Mode() { return *dynamic_cast<DefuseGameMode*>(InGameController::Instance()->CurrentGameMode()); }

    std::vector<int32_t> Team(PlayerTeam team) {
        std::vector<int32_t> players;
        for (int32_t p = 1; p <= room.match.ClientCount(); ++p) {
            if (room.TeamOf(0, p) == team) players.push_back(p);
        }
        return players;
    }

    bool AllIn(GameStates state) {
        bool all = true;
        for (int c = 0; c < room.match.ClientCount(); ++c) {
            room.match.Run(c, [&](engine::World&) { all = all && GameSettings::CurrentGameState() == state; });
        }
        return all;
    }
    bool StepUntilAllIn(GameStates state, int frames = 900) {
        return room.match.StepUntil([&] { return AllIn(state); }, frames);
    }

    template <class T>
    T On(int client, const std::function<T()>& fn) {
        T value{};
        room.match.Run(client, [&](engine::World&) { value = fn(); });
        return value;
    }
    int32_t Money(int client) { return On<int32_t>(client, [] { return InGameDollarManager::Instance()->Dollar(); }); }
    int32_t Carrier(int client) { return On<int32_t>(client, [] { return GameSettings::C4_Owner(); }); }
    int32_t RoundScore(int client, PlayerTeam team) {
        return On<int32_t>(client, [&] { return PlayerStatManager::Instance()->GetTeamRoundScore(team); });
    }

    // The player's own client puts his avatar at the point.
    void Teleport(int32_t player, const glm::vec3& point) {
        room.WithAvatar(player - 1, player, [&](PlayerNetwork* avatar) {
            ASSERT_NE(avatar, nullptr);
            avatar->GetTransform()->SetPosition(point);
        });
    }

    // The carrier walks onto site A, where the plant button shows, and holds his finger on it
    // until every client has the bomb planted.
    void Plant(int32_t carrier) {
        Teleport(carrier, kSiteA);
        ASSERT_TRUE(room.match.StepUntil([&] { return On<bool>(carrier - 1, [] { return DefuseUI::Instance()->PlantButtonShown(); }); },
                                         60))
            << "the site shows no plant button";
        Touch(carrier - 1, &DefuseUI::_plantButton, true);
        ASSERT_TRUE(StepUntilAllIn(GameStates::BombPlanted, 600));
    }

    // A finger goes down on (true) or lifts from (false) a bomb button of the client's screen.
    void Touch(int client, engine::Ref<engine::GameObject> DefuseUI::*button, bool down) {
        room.match.Run(client, [&](engine::World&) {
            engine::GameObject* object = (DefuseUI::Instance()->*button).Get();
            ui::HoldButton* hold = object ? object->GetComponent<ui::HoldButton>() : nullptr;
            ASSERT_NE(hold, nullptr);
            const ui::PointerEventData finger;
            if (down) hold->OnPointerDown(finger);
            else hold->OnPointerUp(finger);
        });
    }

    void Forge(int client, const std::string& name, std::vector<realtime::Value> args) {
        room.match.Run(client, [&](engine::World&) {
            room.match.RoomClient(client).SendCall(GameNetworkManager::kNetworkViewId, name, realtime::RpcTarget::All,
                                                   std::move(args));
        });
    }

    TdmRoom room;

private:
    Tune m_tune;
};

}  // namespace torvex::test
