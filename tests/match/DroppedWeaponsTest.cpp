#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "backend/PlayerWeaponData.h"
#include "combat/AmmoData.h"
#include "core/EventManager.h"
#include "core/events/EventNewPlayerDataUpdate.h"
#include "match/DroppedWeapon.h"
#include "hud/PickupPanel.h"
#include "match/PickupDropManager.h"
#include "tests/match/TeamDeathmatchRoom.h"

using torvex::test::TdmRoom;

namespace {

// The unique ids of the weapons lying on the client, in placing order.
std::vector<int64_t> Lying(TdmRoom& room, int client) {
    std::vector<int64_t> ids;
    room.match.Run(client, [&](engine::World&) {
        for (const auto& dropped : PickupDropManager::Instance()->CurrentlyDroppedWeapons())
            ids.push_back(dropped->PlayerWeaponData->UniqueId());
    });
    return ids;
}

// The unique id of what the player carries in the slot, on the client; 0 for nothing.
int64_t Carried(TdmRoom& room, int client, int32_t player, SlotTypes slot) {
    int64_t id = 0;
    room.match.Run(client, [&](engine::World&) {
        const auto& carried = PlayerStatManager::Instance()->TryFind(player)->Inventory().CarriedWeapons;
        const auto found = carried.find(slot);
        if (found != carried.end() && found->second) id = found->second->UniqueId();
    });
    return id;
}

// Every player carries his rifle on every client, with rounds to spare.
void Arm(TdmRoom& room) {
    for (int c = 0; c < room.match.ClientCount(); ++c) {
        room.match.Run(c, [&](engine::World&) {
            for (int32_t player = 1; player <= room.match.ClientCount(); ++player) {
                const auto rifle = PlayerService::Data::PlayerWeaponData::Find(
                    PlayerService::Helper::PlayerInventoryHelper::CalculateUniqueId(static_cast<int16_t>(player),
                                                                                    TdmRoom::kRifleInstance, TdmRoom::kRifle));
                ASSERT_NE(rifle, nullptr);
                rifle->InitializeAmmoData();
                PlayerStatManager::Instance()->TryFind(player)->Inventory().CarriedWeapons[SlotTypes::Primary] = rifle;
            }
        });
    }
}

bool LyingEverywhere(TdmRoom& room, size_t count) {
    for (int c = 0; c < room.match.ClientCount(); ++c)
        if (Lying(room, c).size() != count) return false;
    return true;
}

}  // namespace

TEST(DroppedWeapons, AVictimsRifleLiesOnEveryClientAndTheFirstPickUpInReachTakesIt) {
    TdmRoom room(3, {.roundDuration = 60.0f});
    room.OpenInTurn();
    ASSERT_TRUE(room.match.StepUntil([&] { return room.AliveEverywhere({1, 2, 3}); }, 600));
    Arm(room);
    room.Shoot(1, 2);
    ASSERT_TRUE(room.match.StepUntil([&] { return LyingEverywhere(room, 1); }, 60));
    const int64_t rifle = Lying(room, 0).front();
    for (int c = 1; c < 3; ++c) EXPECT_EQ(Lying(room, c), std::vector<int64_t>{rifle}) << c;

    // The dead victim and a picker far away take nothing, on any client.
    room.match.On(1, [&](GameNetworkManager& session) { session.PickupWeapon(rifle); });
    room.match.On(0, [&](GameNetworkManager& session) { session.PickupWeapon(rifle); });
    room.match.StepFrames(10);
    EXPECT_TRUE(LyingEverywhere(room, 1));
    EXPECT_TRUE(room.match.Logs(2).Contains(engine::LogType::Error, "RPC_PickupWeapon from player 2: the picker is not a living player"));
    EXPECT_TRUE(room.match.Logs(2).Contains(engine::LogType::Error, "RPC_PickupWeapon from player 1: the picker is out of reach"));

    // Players 1 and 3 both stand at it (the drop moved to them on every client) and press at once:
    // the first call to arrive gives it; the second finds nothing.
    for (int c = 0; c < 3; ++c) {
        room.match.Run(c, [&](engine::World&) {
            DroppedWeapon* dropped = PickupDropManager::Instance()->GetDroppedWeapon(rifle);
            dropped->GetTransform()->SetPosition(GameNetworkManager::Instance().AllTransformList.at(3)->Position());
        });
    }
    room.match.On(2, [&](GameNetworkManager& session) { session.PickupWeapon(rifle); });
    room.match.On(0, [&](GameNetworkManager& session) { session.PickupWeapon(rifle); });
    ASSERT_TRUE(room.match.StepUntil([&] { return LyingEverywhere(room, 0); }, 30));
    room.match.StepFrames(5);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(Carried(room, c, 3, SlotTypes::Primary), rifle) << c;
        EXPECT_NE(Carried(room, c, 1, SlotTypes::Primary), rifle) << c;
    }
}

TEST(DroppedWeapons, TheMasterRemovesALyingWeaponAfterItsTimeAndAWeaponWithoutAmmunitionWaitsInTheRecords) {
    TdmRoom room(3, {.roundDuration = 60.0f});
    room.OpenInTurn();
    ASSERT_TRUE(room.match.StepUntil([&] { return room.AliveEverywhere({1, 2, 3}); }, 600));
    Arm(room);
    room.Shoot(1, 2);
    ASSERT_TRUE(room.match.StepUntil([&] { return LyingEverywhere(room, 1); }, 60));
    // Between 4 and 5 s of lying, plus the travel of the master's call.
    room.match.StepSeconds(3.9f);
    EXPECT_TRUE(LyingEverywhere(room, 1));
    ASSERT_TRUE(room.match.StepUntil([&] { return LyingEverywhere(room, 0); }, 90));
    room.match.Run(0, [](engine::World&) {
        EXPECT_TRUE(PlayerStatManager::Instance()->TryFind(2)->DroppedWeapons().empty());
    });

    // Player 3's rifle has no spare rounds: its drop is recorded but placed nowhere...
    ASSERT_TRUE(room.match.StepUntil([&] { return room.AliveEverywhere({1, 2, 3}); }, 900));
    Arm(room);
    for (int c = 0; c < 3; ++c) {
        room.match.Run(c, [](engine::World&) {
            PlayerStatManager::Instance()->TryFind(3)->Inventory().CarriedWeapons.at(SlotTypes::Primary)->AmmoData()->SetCurrentlyOwnedAmmo(0);
        });
    }
    room.Shoot(2, 3);
    room.match.StepFrames(20);
    EXPECT_TRUE(LyingEverywhere(room, 0));
    // ...until a client rebuilds from the records, as one joining late does.
    room.match.Run(1, [](engine::World&) {
        EXPECT_EQ(PlayerStatManager::Instance()->TryFind(3)->DroppedWeapons().size(), 1u);
        EventManager::Send(EventNewPlayerDataUpdate::Create());
    });
    EXPECT_EQ(Lying(room, 1).size(), 1u);
}

TEST(DroppedWeapons, TheBombGoesToARedPlayerOnContactNotToABlueOneAndLeavesAtTheRoundsEnd) {
    TdmRoom room(3, {.roundDuration = 60.0f});
    room.OpenInTurn();
    ASSERT_TRUE(room.match.StepUntil([&] { return room.AliveEverywhere({1, 2, 3}); }, 600));
    const PlayerTeam team1 = room.TeamOf(0, 1);
    const PlayerTeam team2 = room.TeamOf(0, 2);
    ASSERT_NE(team1, team2);
    const int32_t red = team1 == PlayerTeam::RedTeam ? 1 : 2;
    const int32_t blue = red == 1 ? 2 : 1;
    // A bomb falls at the feet of each in turn, on every client; the bomb never decays.
    int64_t bomb = 0;
    // A bomb's unique id depends on its owner alone, so each comes from another owner.
    const auto dropAt = [&](int32_t player, int16_t owner) {
        for (int c = 0; c < 3; ++c) {
            room.match.Run(c, [&](engine::World&) {
                // The bomb in the catalog, as the authored one has it.
                auto& catalog = PlayerService::Data::BackendDataManager::Instance()->WeaponCatalogItems();
                if (!catalog.contains(GameNetworkManager::kBombWeaponId)) {
                    PlayerService::Data::CustomDataTable table{{"Total_Level_Count", "1"}, {"Price", "0"}};
                    for (const char* field : {"SC", "HC", "R_PlayerLevel"}) table[std::string("L1_") + field] = "0";
                    catalog[GameNetworkManager::kBombWeaponId] = std::make_shared<PlayerService::Data::CatalogWeaponData>(
                        "Bomb", WeaponsSettings::Instance().GetWeapon(GameNetworkManager::kBombWeaponId),
                        std::vector<std::string>{}, table);
                }
                auto profile = std::make_shared<PlayerService::Data::OwnerProfile>("Owner", "owner", owner);
                auto weapon = PlayerService::Data::PlayerWeaponData::Create(GameNetworkManager::kBombWeaponId, 40, owner, 1, 0, profile);
                bomb = weapon->UniqueId();
                PickupDropManager::Instance()->DropWeapon(
                    weapon, GameNetworkManager::Instance().AllTransformList.at(player)->Position());
            });
        }
    };
    dropAt(blue, 3);
    const int64_t atBlue = bomb;
    room.match.StepSeconds(7.0f);
    EXPECT_TRUE(LyingEverywhere(room, 1));
    room.match.Run(blue - 1, [](engine::World&) {
        EXPECT_FALSE(RoomController::Instance()->ru->_pickupPanel->Shown());
    });
    // At the Red player's feet: his client takes it at once.
    dropAt(red, 7);
    ASSERT_TRUE(room.match.StepUntil([&] { return LyingEverywhere(room, 1); }, 60));
    room.match.StepFrames(5);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(Carried(room, c, red, SlotTypes::Special), bomb) << c;
        EXPECT_EQ(Lying(room, c), std::vector<int64_t>{atBlue}) << c;
    }
    // The round's end takes the one left lying away on every client.
    room.match.Run(0, [](engine::World&) {
        InGameController::Instance()->CurrentGameMode()->MoveToGameState(GameStates::RoundEnd, 0.0f, false);
    });
    EXPECT_TRUE(room.match.StepUntil([&] { return LyingEverywhere(room, 0); }, 60));
}
