/*
 * Checks the messages sent during a match: what Create puts into them and that they are taken from
 * pools and filled anew. Most checks hand ExpectCreateRefills two ways to create the same message
 * type and a check that demands the second set of values, so data left from the first would show.
 * The game state test differs, as creating that message also changes global state. The kill and
 * weapon tests also cover records that look up a weapon when they are made, and messages that
 * carry pointers to objects owned elsewhere.
 */
#include "tests/support/MessageChecks.h"
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backend/PlayerWeaponData.h"
#include "combat/AmmoData.h"
#include "core/EventManager.h"
#include "core/GameSettings.h"
#include "core/events/EventAimChange.h"
#include "core/events/EventBombDefused.h"
#include "core/events/EventBombExploded.h"
#include "core/events/EventBombPlanted.h"
#include "core/events/EventCharacterInstantiate.h"
#include "core/events/EventChatMessageSend.h"
#include "core/events/EventCurrencyChange.h"
#include "core/events/EventEnemyHit.h"
#include "core/events/EventGameFinish.h"
#include "core/events/EventGameStart.h"
#include "core/events/EventGameStateChange.h"
#include "core/events/EventIlvulnerability.h"
#include "core/events/EventLoadingProgress.h"
#include "core/events/EventMapSelectChange.h"
#include "core/events/EventMasterChange.h"
#include "core/events/EventNewPlayerDataUpdate.h"
#include "core/events/EventPingDisconnectRequest.h"
#include "core/events/EventPingStartWarn.h"
#include "core/events/EventPingStopWarn.h"
#include "core/events/EventPlayerDestroyed.h"
#include "core/events/EventPlayerDisconnect.h"
#include "core/events/EventPlayerJoinRoom.h"
#include "core/events/EventPlayerJoinTeam.h"
#include "core/events/EventPlayerShoot.h"
#include "core/events/EventPlayerShootEffect.h"
#include "core/events/EventPlayerSpawn.h"
#include "core/events/EventRequestPlayerStats.h"
#include "core/events/EventStartWeaponSwitch.h"
#include "core/events/EventStopWeaponSwitch.h"
#include "core/events/EventTryReload.h"
#include "core/events/EventWeaponAmmoChange.h"
#include "core/events/EventWeaponBought.h"
#include "match/EventPlayerKilled.h"
#include "network/NetworkPlayer.h"
#include "tests/backend/CatalogWorld.h"

using PlayerService::Data::PlayerWeaponData;

using torvex::test::ExpectCreateRefills;
using torvex::test::ExpectTakenFromPool;

// Creating this message is what moves the game state, and sending it only tells the listeners.
// Code that creates one without meaning to change the state changes it nevertheless.
WORLD_TEST(MatchMessages, GameStateChangeMovesTheGlobalStateWhenCreated) {
    // CurrentGameState returns a reference to the shared state, so it can be assigned. The known
    // start value is what the first message must report as its old state.
    GameSettings::CurrentGameState() = GameStates::Freeze;
    // Starts at a value the handler is not expected to see, so the last check on it fails if the
    // handler never runs.
    GameStates seenByHandler = GameStates::NewRoom;
    // Copies the global state at the moment of delivery into the variable outside, through a
    // pointer, because a local struct cannot use the locals of the function around it.
    struct Listener {
        GameStates* seen;
        void On(EventGameStateChange&) { *seen = GameSettings::CurrentGameState(); }
    } listener{&seenByHandler};
    // The handler is tied to this stack object, so it must be unregistered before the function
    // ends.
    EventManager::RegisterHandler<EventGameStateChange>(&listener, &Listener::On);

    // Takes the current Freeze as the old state and then sets the global to Playing. The order
    // matters, since reading after the write would report Playing as both old and new.
    auto message = EventGameStateChange::Create(GameStates::Playing);
    EXPECT_EQ(message->GameStateOld(), GameStates::Freeze);
    EXPECT_EQ(message->GameStateNew(), GameStates::Playing);
    EXPECT_EQ(GameSettings::CurrentGameState(), GameStates::Playing);
    // Ownership moves into Send, so the pointer must not be used afterwards. That is why the
    // fields of the message are checked before this line.
    EventManager::Send(std::move(message));
    // The handler already finds the new state, because the state moved in Create, before delivery.
    EXPECT_EQ(seenByHandler, GameStates::Playing);

    // Never sent: the state has moved all the same. Init leaves it alone.
    auto unsent = EventGameStateChange::Create(GameStates::RoundEnd);
    // The old state is Playing, left there by the first message, which shows that it is read from
    // the global on each Create.
    EXPECT_EQ(unsent->GameStateOld(), GameStates::Playing);
    EXPECT_EQ(GameSettings::CurrentGameState(), GameStates::RoundEnd);
    // Init takes the old and the new state and fills only the message. Afterwards the message says
    // GameEnd while the global stays at RoundEnd.
    unsent->Init(GameStates::WarpUp, GameStates::GameEnd);
    EXPECT_EQ(unsent->GameStateNew(), GameStates::GameEnd);
    EXPECT_EQ(GameSettings::CurrentGameState(), GameStates::RoundEnd);
    EventManager::UnregisterHandler<EventGameStateChange>(&listener, &Listener::On);
}

// Adds nothing to CatalogWorld. The class exists so that the tests below run on that world under a
// suite name of their own.
class KillRecord : public torvex::test::CatalogWorld {};

// A kill record is built from the unique id of the weapon and derives two things: the weapon id,
// through the registry of player weapons, and whether the body part was the head. The test covers
// a known weapon, an unknown one and a registry emptied later.
WORLD_TEST_F(KillRecord, DerivesTheWeaponAndTheHeadshot) {
    // The 7 passed first is the weapon id that the kill record has to find again from the unique
    // id.
    const auto rifle = PlayerWeaponData::Create(7, 2, 3, 1, 0, Owner(3));
    // The record gives 0 for a weapon it cannot find, so the test first makes sure that the rifle
    // has a real unique id to look up.
    ASSERT_NE(rifle->UniqueId(), 0);

    // Only the unique id of the killer's weapon is passed, so the 7 expected below has to come
    // from the lookup. The 9 is the victim's weapon id, which is kept as given.
    const PlayerKilldData head(3, PlayerTeam::BlueTeam, 5, PlayerTeam::RedTeam, rifle->UniqueId(), 9,
                               static_cast<uint8_t>(BodyParts::Head));
    EXPECT_EQ(head.WeaponId(), 7);
    EXPECT_TRUE(head.IsHeadShot());
    EXPECT_EQ(head.VictimWeaponID(), 9);
    // The other body parts must not count as headshots. The rest of the record is the same as
    // above, so only the body part can make the difference.
    for (const BodyParts part : {BodyParts::Torso, BodyParts::Limbs}) {
        EXPECT_FALSE(PlayerKilldData(3, PlayerTeam::BlueTeam, 5, PlayerTeam::RedTeam, rifle->UniqueId(), 9,
                                     static_cast<uint8_t>(part))
                         .IsHeadShot());
    }

    // The rifle is the one weapon created in this test, so the next number belongs to no weapon.
    const int64_t unknown = rifle->UniqueId() + 1;
    // A death without a killer: the killer id is -1 and the team is None. The body part is given
    // as a bare 2, which the last check of this test requires not to be the head.
    PlayerKilldData fall(-1, PlayerTeam::None, 5, PlayerTeam::RedTeam, unknown, 9, 2);
    // A failed lookup leaves the weapon id at 0 but keeps the unique id that was passed, so the
    // source of the damage can still be told.
    EXPECT_EQ(fall.WeaponId(), 0);
    EXPECT_EQ(fall.WeaponUniqueId(), unknown);
    // Sets the weapon id by hand where the registry had no answer. The value must then survive
    // being put into a message, which the check at the end confirms.
    fall.SetWeaponId(25);
    EXPECT_EQ(fall.WeaponId(), 25);

    // The registry is read when the record is made, not later.
    PlayerWeaponData::DeleteAllData();
    EXPECT_EQ(head.WeaponId(), 7);

    // The two records differ in every field that is checked: weapon 7 against 25, killer 3 against
    // -1, and a headshot against none. A message that kept anything from the first record would
    // fail.
    ExpectCreateRefills<EventPlayerKilled>([&] { return EventPlayerKilled::Create(head); },
                                           [&] { return EventPlayerKilled::Create(fall); },
                                           [&](const auto& m) {
                                               EXPECT_EQ(m.PlayerKillData().WeaponId(), 25);
                                               EXPECT_EQ(m.PlayerKillData().KillerID(), -1);
                                               EXPECT_FALSE(m.PlayerKillData().IsHeadShot());
                                           });
}

// These messages pass on the sender's own objects, so the checks compare addresses or handles for
// the weapon, the effect list, the ammo and the weapon definition. The objects are locals or
// belong to the rifle or its catalog entry, and they outlive the messages.
WORLD_TEST_F(KillRecord, ShotsAndWeaponsCarryTheSendersObjects) {
    const auto rifle = PlayerWeaponData::Create(7, 1, 3, 1, 0, Owner(3));
    const std::vector<glm::vec3> pellets = {{0, 0, 1}, {0.1f, 0, 1}};
    const ShootData shot(3, PlayerTeam::RedTeam, rifle, {1, 2, 3}, true, {1, 2, 2}, pellets, 150.0f, true, false);
    // The first message carries a default ShootData and the second a filled one, so the weapon,
    // both pellet directions and the distance must come from the second Create.
    ExpectCreateRefills<EventPlayerShoot>([&] { return EventPlayerShoot::Create(ShootData()); },
                                          [&] { return EventPlayerShoot::Create(shot); },
                                          [&](const auto& m) {
                                              EXPECT_EQ(m.ShootData().Weapon(), rifle);
                                              EXPECT_EQ(m.ShootData().Directions(), pellets);
                                              EXPECT_FLOAT_EQ(m.ShootData().MaxDistance(), 150.0f);
                                              EXPECT_TRUE(m.ShootData().LeaveBulletTrace());
                                              EXPECT_FALSE(m.ShootData().LeaveDecal());
                                          });
    // The message keeps the address of this vector and not a copy. The list has to stay alive and
    // in place for as long as the message may be read.
    const std::vector<ShootEffectData> effects = {
        ShootEffectData({0, 0, 0}, {0, 0, 1}, {0, 0, 9}, {0, 0, -1}, true, true, true, nullptr)};
    // Null is accepted as a payload here. Starting from null shows that the second Create really
    // stores the pointer.
    ExpectCreateRefills<EventPlayerShootEffect>([] { return EventPlayerShootEffect::Create(nullptr); },
                                                [&] { return EventPlayerShootEffect::Create(&effects); },
                                                [&](const auto& m) { EXPECT_EQ(m.ShootEffectDataList(), &effects); });
    ExpectCreateRefills<EventStartWeaponSwitch>([] { return EventStartWeaponSwitch::Create(nullptr); },
                                                [&] { return EventStartWeaponSwitch::Create(rifle); },
                                                [&](const auto& m) { EXPECT_EQ(m.PlayerWeaponData(), rifle); });
    // The message gets a bare pointer to the ammo, which stays owned through the rifle. Holding
    // the message does not keep the ammo alive.
    ExpectCreateRefills<EventWeaponAmmoChange>([] { return EventWeaponAmmoChange::Create(nullptr); },
                                               [&] { return EventWeaponAmmoChange::Create(rifle->AmmoData().get()); },
                                               [&](const auto& m) { EXPECT_EQ(m.CurrentAmmo(), rifle->AmmoData().get()); });
    // A borrowed pointer to the definition held by the catalog weapon. It must not be deleted
    // here.
    WeaponData* definition = rifle->CatalogWeapon()->WeaponData.get();
    ExpectCreateRefills<EventWeaponBought>([] { return EventWeaponBought::Create(nullptr); },
                                           [&] { return EventWeaponBought::Create(definition); },
                                           [&](const auto& m) { EXPECT_EQ(m.BoughtWeaponData(), definition); });
}

// Goes through the messages about players and the room. Each pair of payloads differs in the
// fields that are checked, so a Create that skipped one of them would leave the old value behind
// and fail.
WORLD_TEST(MatchMessages, PlayerAndRoomMessagesAreRefilledByCreate) {
    ExpectCreateRefills<EventPlayerJoinRoom>([] { return EventPlayerJoinRoom::Create(PlayerJoinRoomData(1)); },
                                             [] { return EventPlayerJoinRoom::Create(PlayerJoinRoomData(2)); },
                                             [](const auto& m) { EXPECT_EQ(m.PlayerJoinData().PlayerId(), 2); });
    // The first team is given as an enum value and the second as the number 2, which has to come
    // out as RedTeam. This covers both ways of building the data.
    ExpectCreateRefills<EventPlayerJoinTeam>(
        [] { return EventPlayerJoinTeam::Create(PlayerJoinTeamData(1, PlayerTeam::BlueTeam)); },
        [] { return EventPlayerJoinTeam::Create(PlayerJoinTeamData(4, 2)); },
        [](const auto& m) {
            EXPECT_EQ(m.PlayerJoinTeamData().PlayerID(), 4);
            EXPECT_EQ(m.PlayerJoinTeamData().TargetTeam(), PlayerTeam::RedTeam);
        });
    ExpectCreateRefills<EventPlayerSpawn>([] { return EventPlayerSpawn::Create(PlayerSpawnData(1)); },
                                          [] { return EventPlayerSpawn::Create(PlayerSpawnData(1001)); },
                                          [](const auto& m) { EXPECT_EQ(m.PlayerSpawnData().PlayerID(), 1001); });
    // The long name comes first and the short one second. A reused string that was overwritten but
    // not shortened would still hold some of the 23 old characters and would not equal "Bo". The
    // flag goes from true to false for the same reason.
    ExpectCreateRefills<EventPlayerDisconnect>(
        [] { return EventPlayerDisconnect::Create(PlayerDisconnectedData("A long name of a player", 1, PlayerTeam::BlueTeam, true, "b1")); },
        [] { return EventPlayerDisconnect::Create(PlayerDisconnectedData("Bo", 2, PlayerTeam::RedTeam, false, "b2")); },
        [](const auto& m) {
            const PlayerDisconnectedData data = m.PlayerDisconnectedData();
            EXPECT_EQ(data.PlayerName(), "Bo");
            EXPECT_EQ(data.PlayerActorId(), 2);
            EXPECT_EQ(data.PlayerTeam(), PlayerTeam::RedTeam);
            EXPECT_FALSE(data.IsDead());
            EXPECT_EQ(data.BackendId(), "b2");
        });
    ExpectCreateRefills<EventPlayerDestroyed>(
        [] { return EventPlayerDestroyed::Create(PlayerDestroyData(1, PlayerTeam::BlueTeam)); },
        [] { return EventPlayerDestroyed::Create(PlayerDestroyData(3, PlayerTeam::RedTeam)); },
        [](const auto& m) {
            EXPECT_EQ(m.PlayerDestroyData().PlayerID(), 3);
            EXPECT_EQ(m.PlayerDestroyData().PlayerTeam(), PlayerTeam::RedTeam);
        });
    // All four ids are different, so shooter and victim cannot be swapped, or left from the first
    // message, without a failure.
    ExpectCreateRefills<EventEnemyHit>([] { return EventEnemyHit::Create(EnemyHitData(1, 2)); },
                                       [] { return EventEnemyHit::Create(EnemyHitData(3, 4)); },
                                       [](const auto& m) {
                                           EXPECT_EQ(m.EnemyHitData().ShooterID(), 3);
                                           EXPECT_EQ(m.EnemyHitData().VictimID(), 4);
                                       });
    // Both flags go from true to false. A Create that could only switch them on would leave them
    // true and fail.
    ExpectCreateRefills<EventIlvulnerability>([] { return EventIlvulnerability::Create(true, 1, true); },
                                              [] { return EventIlvulnerability::Create(false, 7, false); },
                                              [](const auto& m) {
                                                  EXPECT_FALSE(m.IsLocal());
                                                  EXPECT_EQ(m.PlayerId(), 7);
                                                  EXPECT_FALSE(m.IsOn());
                                              });
    // Lives on the stack to the end of the test. The message keeps its address, so it has to
    // outlive the check that reads it.
    NetworkPlayer master(false, true, 2, "master", 0);
    ExpectCreateRefills<EventMasterChange>([] { return EventMasterChange::Create(nullptr); },
                                           [&] { return EventMasterChange::Create(&master); },
                                           [&](const auto& m) { EXPECT_EQ(m.NetworkPlayer(), &master); });
    // Again a long text before a short one, so leftover characters in the reused message would
    // show. The team and the message type change as well.
    ExpectCreateRefills<EventChatMessageSend>(
        [] { return EventChatMessageSend::Create(MessageInfo(PlayerTeam::BlueTeam, "A", "a first line of chat"), MessageTypes::All); },
        [] { return EventChatMessageSend::Create(MessageInfo(PlayerTeam::RedTeam, "B", "gg"), MessageTypes::Team); },
        [](const auto& m) {
            EXPECT_EQ(m.MessageInfo().Team, PlayerTeam::RedTeam);
            EXPECT_EQ(m.MessageInfo().Name, "B");
            EXPECT_EQ(m.MessageInfo().Message, "gg");
            EXPECT_EQ(m.MessageType(), MessageTypes::Team);
        });
    ExpectCreateRefills<EventRequestPlayerStats>([] { return EventRequestPlayerStats::Create(1); },
                                                 [] { return EventRequestPlayerStats::Create(9); },
                                                 [](const auto& m) { EXPECT_EQ(m.PlayerId(), 9); });
}

// Does the same for the messages about the round, loading, money and the map. Some of these take
// plain values in Create and not a data object, so the values also show that the arguments reach
// the right fields.
WORLD_TEST(MatchMessages, RoundAndProgressMessagesAreRefilledByCreate) {
    // The positions are whole numbers that a float holds exactly, so comparing the vectors with
    // plain equality is sound here.
    ExpectCreateRefills<EventBombPlanted>([] { return EventBombPlanted::Create(BombPlantData(1, {1, 2, 3})); },
                                          [] { return EventBombPlanted::Create(BombPlantData(2, {4, 5, 6})); },
                                          [](const auto& m) {
                                              EXPECT_EQ(m.BombPlantData().PlayerId(), 2);
                                              EXPECT_EQ(m.BombPlantData().Position(), glm::vec3(4, 5, 6));
                                          });
    ExpectCreateRefills<EventBombDefused>([] { return EventBombDefused::Create(BombDefuseData(1)); },
                                          [] { return EventBombDefused::Create(BombDefuseData(5)); },
                                          [](const auto& m) { EXPECT_EQ(m.BombDefuseData().PlayerId(), 5); });
    ExpectCreateRefills<EventAimChange>([] { return EventAimChange::Create(true); },
                                        [] { return EventAimChange::Create(false); },
                                        [](const auto& m) { EXPECT_FALSE(m.AimOn()); });
    // The amount is 300 both times, and the flag tells the direction: 800 less 300 leaves the 500
    // of the second message. The amount itself stays positive when money is taken away.
    ExpectCreateRefills<EventCurrencyChange>([] { return EventCurrencyChange::Create(800, 300, false); },
                                             [] { return EventCurrencyChange::Create(500, 300, true); },
                                             [](const auto& m) {
                                                 EXPECT_EQ(m.CurrentCurrency(), 500);
                                                 EXPECT_EQ(m.ChangedAmount(), 300);
                                                 EXPECT_TRUE(m.IsDeducted());
                                             });
    ExpectCreateRefills<EventPingDisconnectRequest>([] { return EventPingDisconnectRequest::Create(5.0f); },
                                                    [] { return EventPingDisconnectRequest::Create(2.5f); },
                                                    [](const auto& m) { EXPECT_FLOAT_EQ(m.DisconnectIn(), 2.5f); });
    // Both the step and its value change, so neither can be left over from the first message.
    ExpectCreateRefills<EventLoadingProgress>(
        [] { return EventLoadingProgress::Create(LoadingProgressType::InitializingData, 10.0f); },
        [] { return EventLoadingProgress::Create(LoadingProgressType::LinkingDatas, 15.0f); },
        [](const auto& m) {
            EXPECT_EQ(m.ProgressType(), LoadingProgressType::LinkingDatas);
            EXPECT_FLOAT_EQ(m.ProgressValue(), 15.0f);
        });
    // The six numbers of the second message are all different, so two arguments stored in each
    // other's place would fail. The result goes from 1 to 0, which shows that a zero is written
    // too and not passed over.
    ExpectCreateRefills<EventGameFinish>([] { return EventGameFinish::Create("Team Deathmatch", 3, 1, 4, 10, 2, 300); },
                                         [] { return EventGameFinish::Create("FFA", 4, 0, 5, 1, 9, 40); },
                                         [](const auto& m) {
                                             EXPECT_EQ(m.GameMode(), "FFA");
                                             EXPECT_EQ(m.Map(), 4);
                                             EXPECT_EQ(m.Result(), 0);
                                             EXPECT_EQ(m.Level(), 5);
                                             EXPECT_EQ(m.KillCount(), 1);
                                             EXPECT_EQ(m.DeathCount(), 9);
                                             EXPECT_EQ(m.Experience(), 40);
                                         });
    ExpectCreateRefills<EventCharacterInstantiate>([] { return EventCharacterInstantiate::Create(1); },
                                                   [] { return EventCharacterInstantiate::Create(2); },
                                                   [](const auto& m) { EXPECT_EQ(m.PlayerID(), 2); });
    // Mode and map are both strings and stand side by side in the call, so swapping them would
    // compile. The different texts catch it.
    ExpectCreateRefills<EventGameStart>([] { return EventGameStart::Create("TDM", "Harbour", 3); },
                                        [] { return EventGameStart::Create("FFA", "Yard", 4); },
                                        [](const auto& m) {
                                            EXPECT_EQ(m.GameMode(), "FFA");
                                            EXPECT_EQ(m.MapName(), "Yard");
                                            EXPECT_EQ(m.Level(), 4);
                                        });
    ExpectCreateRefills<EventMapSelectChange>([] { return EventMapSelectChange::Create("Harbour"); },
                                              [] { return EventMapSelectChange::Create("Yard"); },
                                              [](const auto& m) { EXPECT_EQ(m.Map(), "Yard"); });
}

// These messages carry no data, so there is nothing to compare after a second Create. Only their
// pooling is checked, with the types named as template arguments. A new message without a payload
// has to be added to this list to be covered.
WORLD_TEST(MatchMessages, PayloadlessMessagesComeFromTheirPools) {
    ExpectTakenFromPool<EventBombExploded, EventPingStartWarn, EventPingStopWarn, EventStopWeaponSwitch,
                              EventTryReload, EventNewPlayerDataUpdate>();
}
