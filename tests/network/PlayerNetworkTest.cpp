/*
 * Drives player avatars through their network calls and checks what they send, what they accept
 * and what the match shows as a result. Outgoing calls end in a recording handler, which also
 * hands a call back when its target includes this client. Incoming ones are injected with
 * ReceiveCall, whose first field is the sender's id and whose last is the typed argument list.
 * Tests on AvatarNetwork call StartMatch before anything else, then add remote avatars whose
 * stats, inventory and weapon views they read. Game mode, game state, local team and log are
 * shared by the whole world, so a test that changes one midway must reset it before relying on the
 * old value.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backend/OwnerProfile.h"
#include "backend/PlayerWeaponData.h"
#include "combat/AmmoData.h"
#include "combat/DamageManager.h"
#include "combat/TPWeaponView.h"
#include "combat/WeaponData.h"
#include "match/EventPlayerKilled.h"
#include "match/RoomController.h"
#include "match/SpawnManager.h"
#include "match/GameModeSettings.h"
#include "match/InGameController.h"
#include "network/GameNetworkManager.h"
#include "core/EventManager.h"
#include "core/GameSettings.h"
#include "core/events/EventPlayerJoinTeam.h"
#include "core/events/EventPlayerShoot.h"
#include "network/PlayerNetwork.h"
#include "network/RecordingPlayerNetworkHandler.h"
#include "platform/engine/GameObject.h"
#include "tests/support/BusRecorder.h"
#include "tests/support/LoadoutWorld.h"

using PlayerService::Data::PlayerWeaponData;

namespace {

class AvatarNetwork : public torvex::test::LoadoutWorld {};

// A remote avatar's adapter that has received the given aim point (zero: none yet).
class AimingHandler final : public IPlayerNetworkHandler {
public:
    // Calls sent through this handler vanish and the receiver is dropped, so the aim point is the
    // one thing an avatar can learn from it.
    void Send(PlayerNetworkCall) override {}
    void SetReceiver(Receiver) override {}
    // The avatar asks for this value itself, so a test can change aim between frames and the next
    // frames act on it.
    glm::vec3 ReceivedAimRotation() const override { return aim; }
    glm::vec3 aim{0.0f};
};

}  // namespace

// Sends one call per row and compares whether the handler's own receiver heard it, then overfills
// the record to see which end is cut off.
WORLD_TEST(RecordingHandler, DeliversOnlyWhatReachesThisClientAndKeepsTheLatestCalls) {
    struct Case {
        RpcTarget target;
        bool master;
        bool delivered;
    };
    // All and AllViaServer come back to the sender even when it is not the master. Others stays
    // away even from a master, and MasterClient comes back just when the sender is that master.
    for (const Case& c : {Case{RpcTarget::All, false, true}, Case{RpcTarget::AllViaServer, false, true},
                          Case{RpcTarget::Others, true, false}, Case{RpcTarget::MasterClient, true, true},
                          Case{RpcTarget::MasterClient, false, false}}) {
        RecordingPlayerNetworkHandler handler(c.master);
        int delivered = 0;
        handler.SetReceiver([&delivered](const PlayerNetworkCall&) { ++delivered; });
        handler.Send({1, "RPC_Test", c.target, {}});
        EXPECT_EQ(delivered, c.delivered ? 1 : 0) << int(c.target) << c.master;
        // A call is recorded whether or not it was delivered, which lets the later tests inspect
        // calls meant for other clients.
        EXPECT_EQ(handler.Calls().size(), 1u);
    }

    RecordingPlayerNetworkHandler handler;
    // The argument numbers the calls, so the ends of the record tell which ones survived. With 300
    // sent and 256 kept, numbers 0 to 43 are gone and the first one left is 300 - 256 = 44.
    for (int32_t i = 0; i < 300; ++i) handler.Send({1, "RPC_Test", RpcTarget::Others, {i}});
    ASSERT_EQ(handler.Calls().size(), RecordingPlayerNetworkHandler::kRecordLimit);
    EXPECT_EQ(std::get<int32_t>(handler.Calls().front().Arguments[0]), 300 - 256);
    EXPECT_EQ(std::get<int32_t>(handler.Calls().back().Arguments[0]), 299);
}

WORLD_TEST_F(AvatarNetwork, DamageIsSentToEveryClientUnlessTheVictimIsDeadOrAnotherTeammate) {
    StartMatch();
    const Remote remote = AddRemoteAvatar(2);
    // This client is not the master, yet a call to AllViaServer is still handed back to it, so the
    // victim's health changes within DamagePlayer itself.
    auto handler = std::make_shared<RecordingPlayerNetworkHandler>(false);
    remote.Avatar->SetHandler(handler);
    // The sender's own copy of the call runs the mode's damage rule here at once.
    InGameController::Instance()->CurrentGameMode()->SetDamageManager(std::make_shared<DamageManager>());
    // The local player is the shooter here, so his team is what the victim's team in each row is
    // measured against.
    PlayerStatManager::Instance()->LocalPlayerStats()->SetPlayerTeamValue(PlayerTeam::BlueTeam);
    const auto rifle = LocalInventory().CarriedWeapons.at(SlotTypes::Primary);

    struct Case {
        const char* name;
        PlayerTeam victimTeam;
        GameModeTypes mode;
        bool killed;
        bool sent;
    };
    const Case cases[] = {
        {"enemy", PlayerTeam::RedTeam, GameModeTypes::TDM, false, true},
        {"teammate", PlayerTeam::BlueTeam, GameModeTypes::TDM, false, false},
        {"teammate in free-for-all", PlayerTeam::BlueTeam, GameModeTypes::FFA, false, true},
        {"dead enemy", PlayerTeam::RedTeam, GameModeTypes::TDM, true, false},
    };
    // The avatar, its stats and the mode are shared by the rows, so each row sets health, team,
    // mode and killed state again. Without the health reset, a second hit would leave 20 instead
    // of 60.
    for (const Case& c : cases) {
        handler->ClearCalls();
        remote.Stats->Health = 100;
        remote.Stats->SetPlayerTeamValue(c.victimTeam);
        GameModeSettings::Instance()._selectedGameMode = c.mode;
        remote.Avatar->SetPlayerKilled(c.killed);
        remote.Avatar->DamagePlayer(rifle->UniqueId(), static_cast<uint8_t>(BodyParts::Head));
        // Has to stop the test on a mismatch, because the lines below index the first recorded
        // call.
        ASSERT_EQ(handler->Calls().size(), c.sent ? 1u : 0u) << c.name;
        // Rifle damage 20, twice on the head.
        EXPECT_EQ(remote.Stats->Health, c.sent ? 60 : 100) << c.name;
        if (!c.sent) continue;
        const PlayerNetworkCall& call = handler->Calls()[0];
        EXPECT_EQ(call.Target, RpcTarget::AllViaServer);
        EXPECT_EQ(std::get<int32_t>(call.Arguments.at(0)), kLocalId);
        // The weapon travels as serialized bytes. Reading them back and comparing the unique id
        // proves that the receiver can rebuild the same weapon from the call alone.
        const auto bytes = std::get<std::vector<uint8_t>>(call.Arguments.at(1));
        const auto readBack = PlayerWeaponData::Deserialize(bytes);
        ASSERT_NE(readBack, nullptr);
        EXPECT_EQ(readBack->UniqueId(), rifle->UniqueId());
        EXPECT_EQ(std::get<uint8_t>(call.Arguments.at(2)), static_cast<uint8_t>(BodyParts::Head));
    }

    // Without a weapon the byte is the damage and no record goes along; another shooter's id is kept.
    GameModeSettings::Instance()._selectedGameMode = GameModeTypes::TDM;
    remote.Stats->SetPlayerTeamValue(PlayerTeam::RedTeam);
    // The last row of the table left the victim dead, and for a dead victim nothing would be sent.
    remote.Avatar->SetPlayerKilled(false);
    handler->ClearCalls();
    // The weapon id -1 stands for no weapon, so 40 is sent on as plain damage. The second call
    // passes a shooter id of its own, 7, where the two-argument form fills in the local player's.
    remote.Avatar->DamagePlayer(-1, 40);
    remote.Avatar->DamagePlayer(rifle->UniqueId(), 3, 7);
    ASSERT_EQ(handler->Calls().size(), 2u);
    // The record's place in the argument list is kept and filled with monostate, so the byte stays
    // at index 2 with or without a weapon.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(handler->Calls()[0].Arguments.at(1)));
    EXPECT_EQ(std::get<uint8_t>(handler->Calls()[0].Arguments.at(2)), 40);
    EXPECT_EQ(std::get<int32_t>(handler->Calls()[1].Arguments.at(0)), 7);

    // The local avatar takes damage from its own team's source too (falls, the bomb).
    LocalCalls().ClearCalls();
    LocalAvatar().DamagePlayer(-1, 10);
    // Counted by method name, so other calls in the local avatar's record do not disturb the
    // result.
    EXPECT_EQ(LocalCalls().CallsOf("RPC_DamagePlayer").size(), 1u);
}

// Follows one remote avatar from before its character is attached to after it, then feeds it
// broken calls and calls from the wrong sender.
WORLD_TEST_F(AvatarNetwork, AReceivedWeaponChangeAndReloadEndActOnThatPlayersRecord) {
    StartMatch();
    const Remote remote = AddRemoteAvatar(3);
    GiveRemoteWeapon(remote, kPistol);
    GiveRemoteWeapon(remote, kRifle);
    // Until the character is attached the owner's switch keeps only the weapon id, and his shot
    // shows nothing.
    torvex::test::BusRecorder<EventPlayerShoot, int32_t> shots([](const EventPlayerShoot& m) { return m.ShootData().ShooterID(); });
    // Remembers which slot is equipped and sends the weapon of the other one. If Secondary is
    // equipped the call names the rifle, otherwise the pistol, so a switch that was wrongly
    // carried out would move the slot.
    const SlotTypes unattached = remote.Stats->Inventory().EquippedSlot();
    const uint8_t other = unattached == SlotTypes::Secondary ? kRifle : kPistol;
    remote.Avatar->ReceiveCall({3, "RPC_ChangeWeapon", RpcTarget::Others, {other}});
    remote.Avatar->ReceiveCall({3, "RPC_PlayerFire", RpcTarget::Others, {}});
    // The id is stored even though the inventory does not move yet.
    EXPECT_EQ(remote.Avatar->LastWeaponID(), other);
    EXPECT_EQ(remote.Stats->Inventory().EquippedSlot(), unattached);
    EXPECT_TRUE(shots.Seen().empty());
    // Init attaches the character. The same fire call that was silent before now raises exactly
    // one shoot event, with the owner's id 3 as the shooter.
    remote.Avatar->Init(3, false);
    remote.Avatar->ReceiveCall({3, "RPC_PlayerFire", RpcTarget::Others, {}});
    EXPECT_EQ(shots.Seen(), std::vector<int32_t>{3});

    // With the character attached, a change updates both the stored id and the equipped slot; the
    // pistol sits in Secondary.
    remote.Avatar->ReceiveCall({3, "RPC_ChangeWeapon", RpcTarget::Others, {kPistol}});
    EXPECT_EQ(remote.Avatar->LastWeaponID(), kPistol);
    EXPECT_EQ(remote.Stats->Inventory().EquippedSlot(), SlotTypes::Secondary);

    // Held by reference, so the later checks read the live ammunition of the equipped pistol and
    // not a snapshot.
    AmmoData& ammo = *remote.Stats->Inventory().EquippedWeapon()->AmmoData();
    // Empties most of the clip first; with a full clip the reload's effect could not be seen.
    ammo.ChangeAmmoSettings(1, 90);
    remote.Avatar->ReceiveCall({3, "RPC_EndPlayerReload", RpcTarget::Others, {}});
    EXPECT_EQ(ammo.CurrentAmmoInClip(), Levels[kPistol].AmmoPerClip);

    // A change with the wrong argument type, or an unknown call, is dropped; a repeated error is
    // logged once, also when another came between.
    const char* malformed = "Dropped remote call RPC_ChangeWeapon from player 3";
    // A text where a byte belongs and an empty argument list both produce the same message, so the
    // two drops leave a single log entry.
    remote.Avatar->ReceiveCall({3, "RPC_ChangeWeapon", RpcTarget::Others, {std::string("1")}});
    remote.Avatar->ReceiveCall({3, "RPC_ChangeWeapon", RpcTarget::Others, {}});
    EXPECT_EQ(Logs().CountContaining(malformed), 1);
    remote.Avatar->ReceiveCall({3, "RPC_Unheard", RpcTarget::Others, {}});
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "RPC_Unheard"));
    // The unknown call logged a different error in between. The count staying at 1 shows that
    // earlier messages are remembered, not just the latest one.
    remote.Avatar->ReceiveCall({3, "RPC_ChangeWeapon", RpcTarget::Others, {}});
    EXPECT_EQ(Logs().CountContaining(malformed), 1);
    EXPECT_EQ(remote.Stats->Inventory().EquippedSlot(), SlotTypes::Secondary);

    // Another player cannot fire, switch or reload for this avatar.
    remote.Avatar->ReceiveCall({4, "RPC_ChangeWeapon", RpcTarget::Others, {kRifle}});
    // Player 4 asks for the rifle, which this avatar does carry, so the sender's id is the sole
    // reason for the refusal. The stored id, slot and clip must all stay as player 3 left them.
    remote.Avatar->ReceiveCall({4, "RPC_PlayerFire", RpcTarget::Others, {}});
    EXPECT_EQ(remote.Avatar->LastWeaponID(), kPistol);
    EXPECT_EQ(remote.Stats->Inventory().EquippedSlot(), SlotTypes::Secondary);
    EXPECT_EQ(ammo.CurrentAmmoInClip(), Levels[kPistol].AmmoPerClip);
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error,
                                "Dropped remote call RPC_ChangeWeapon from player 4 to the avatar of player 3"));
}

// Lookups must give the live avatar or null, including right after an object is destroyed and
// after the world is replaced.
WORLD_TEST_F(AvatarNetwork, TheFacadeFindsLiveAvatarsByRoomId) {
    StartMatch();
    GameNetworkManager& network = GameNetworkManager::Instance();
    EXPECT_EQ(network.LocalPlayer(), &LocalAvatar());
    const Remote remote = AddRemoteAvatar(4);
    EXPECT_EQ(network.FindPlayerByActorID(4), remote.Avatar);
    EXPECT_EQ(network.FindPlayerByActorID(5), nullptr);
    PlayerStatManager::Instance()->LocalPlayerStats()->SetPlayerTeamValue(PlayerTeam::RedTeam);
    EXPECT_EQ(network.LocalPlayerTeam(), static_cast<int32_t>(PlayerTeam::RedTeam));

    engine::Destroy(remote.Avatar->GetGameObject());
    // No frame runs between Destroy and this lookup, so the avatar has to drop out at once and not
    // at the end of the frame.
    EXPECT_EQ(network.FindPlayerByActorID(4), nullptr);
    engine::DestroyImmediate(LocalAvatar().GetGameObject());
    EXPECT_EQ(network.LocalPlayer(), nullptr);
    StepFrames(1);

    // A new world starts without the last world's session, and its own match has a fresh one.
    network.SetLocalPlayerID(9);
    RestartWorld();
    // TryInstance reports a missing instance as null, which makes it possible to see that none is
    // left before StartMatch brings up the next one. The reference taken at the top belongs to the
    // old world, so the code below asks for the instance anew.
    EXPECT_EQ(GameNetworkManager::TryInstance(), nullptr);
    StartMatch();
    // The id 9 was written to the old session just before the restart; finding the usual local id
    // shows it was not carried over.
    EXPECT_EQ(GameNetworkManager::Instance().LocalPlayerID(), kLocalId);
    EXPECT_NE(GameNetworkManager::Instance().LocalPlayerID(), 9);
}

WORLD_TEST_F(AvatarNetwork, DamageIsCreditedToItsShooterWhateverTheShootersId) {
    StartMatch();
    const Remote remote = AddRemoteAvatar(2);
    remote.Stats->SetPlayerTeamValue(PlayerTeam::RedTeam);
    InGameController::Instance()->CurrentGameMode()->SetDamageManager(std::make_shared<DamageManager>());
    // Member ids are never reused, so a room that keeps reopening reaches ids of 100 and more.
    for (const int32_t shooter : {5, 150, 4321}) {
        // Owner and weapon hold the shooter's id in 16 bits, so the ids used here must stay at or
        // below 32767. The largest, 4321, fits.
        const auto owner = std::make_shared<PlayerService::Data::OwnerProfile>("P", "b", static_cast<int16_t>(shooter));
        const auto rifle = PlayerWeaponData::Create(kRifle, 3, static_cast<int16_t>(shooter), 1, 0, owner);
        const auto bytes = PlayerWeaponData::Serialize(rifle);
        remote.Stats->Health = 100;
        // The shooter is both the sender and the first argument. The serialized bytes are copied
        // into a byte vector, the type in which the argument list carries a weapon record.
        remote.Avatar->ReceiveCall({shooter, "RPC_DamagePlayer", RpcTarget::All,
                                    {shooter, std::vector<uint8_t>(bytes->begin(), bytes->end()), uint8_t{3}}});
        EXPECT_EQ(remote.Stats->Health, 60) << shooter;
        // The 40 points missing from the victim's health must be saved under the full id of the
        // shooter.
        EXPECT_EQ(remote.Stats->GetSavedDamage(shooter), 40) << shooter;
    }
    // 50 and 21 are the last two digits of 150 and 4321. If ids were folded into a table of 100
    // entries, the damage would turn up under these two.
    EXPECT_EQ(remote.Stats->GetSavedDamage(50), 0);
    EXPECT_EQ(remote.Stats->GetSavedDamage(21), 0);
}

// Argument lists are matched by count and exact type, and a call that does not fit must leave
// health and killed state alone. The end of the round is a separate reason to ignore a hit, and
// that one leaves no log entry.
WORLD_TEST_F(AvatarNetwork, HitCallsOfTheWrongShapeAreDroppedAndDamageAfterTheRoundEndSilently) {
    StartMatch();
    const Remote remote = AddRemoteAvatar(2);
    remote.Stats->SetPlayerTeamValue(PlayerTeam::RedTeam);
    InGameController::Instance()->CurrentGameMode()->SetDamageManager(std::make_shared<DamageManager>());
    // The player's own fall: no weapon record, the byte is the damage.
    const std::vector<RpcArgument> fall{int32_t{2}, std::monostate{}, uint8_t{10}};
    // Each row departs from the valid fall in one respect. The numeric rows hold the right value
    // in the wrong width, so a 16-bit 2 is refused where a 32-bit 2 would be taken.
    const struct {
        const char* name;
        std::vector<RpcArgument> arguments;
    } malformed[] = {
        {"too few", {int32_t{2}, std::monostate{}}},
        {"one too many", {int32_t{2}, std::monostate{}, uint8_t{10}, uint8_t{0}}},
        {"a 16-bit player id", {int16_t{2}, std::monostate{}, uint8_t{10}}},
        {"a text for the record", {int32_t{2}, std::string("rifle"), uint8_t{10}}},
        {"a 32-bit body part", {int32_t{2}, std::monostate{}, int32_t{10}}},
    };
    // Both methods take the same three arguments, so one table serves them. Health and killed
    // state are checked for each, since a damage call could also kill.
    for (const char* method : {"RPC_DamagePlayer", "RPC_KillPlayer"}) {
        for (const auto& c : malformed) {
            remote.Avatar->ReceiveCall({2, method, RpcTarget::All, c.arguments});
            EXPECT_EQ(remote.Stats->Health, 100) << method << " " << c.name;
            EXPECT_FALSE(remote.Avatar->PlayerKilled()) << method << " " << c.name;
        }
        // Five bad calls per method lead to one entry, because the message names method and sender
        // but not what was wrong with the arguments.
        EXPECT_EQ(Logs().CountContaining(std::string("Dropped remote call ") + method +
                                         " from player 2: unexpected arguments"),
                  1)
            << method;
    }

    // What arrives after the round end no longer counts, and is not logged even when malformed.
    const GameStates playing = GameSettings::CurrentGameState();
    // CurrentGameState returns a reference, so assigning to it changes the state for the whole
    // world. The old value was saved above and is put back before the last hit.
    GameSettings::CurrentGameState() = GameStates::RoundEnd;
    // The malformed calls above have already logged errors, so the total is compared with this
    // starting point and not with zero.
    const int errors = Logs().Count(engine::LogType::Error);
    remote.Avatar->ReceiveCall({2, "RPC_DamagePlayer", RpcTarget::All, fall});
    remote.Avatar->ReceiveCall({2, "RPC_DamagePlayer", RpcTarget::All, malformed[0].arguments});
    EXPECT_EQ(remote.Stats->Health, 100);
    EXPECT_EQ(Logs().Count(engine::LogType::Error), errors);
    GameSettings::CurrentGameState() = playing;
    remote.Avatar->ReceiveCall({2, "RPC_DamagePlayer", RpcTarget::All, fall});
    // The very call ignored a moment ago now takes its 10 points, which shows that the game state
    // was what held it back.
    EXPECT_EQ(remote.Stats->Health, 90);
}

WORLD_TEST_F(AvatarNetwork, TheNameTagShowsOnlyAboveLivingRemoteTeammatesAndFollowsTheLocalTeam) {
    StartMatch();
    PlayerStatManager::Instance()->LocalPlayerStats()->SetPlayerTeamValue(PlayerTeam::BlueTeam);
    const Remote mate = AddRemoteAvatar(2);
    const Remote enemy = AddRemoteAvatar(3);
    mate.Stats->SetPlayerTeamValue(PlayerTeam::BlueTeam);
    enemy.Stats->SetPlayerTeamValue(PlayerTeam::RedTeam);
    // The tag objects must exist before the Init calls below, because the first check expects
    // their visibility to be settled by then.
    for (PlayerNetwork* avatar : {&LocalAvatar(), mate.Avatar, enemy.Avatar}) {
        engine::GameObject::Create("PlayerTag", avatar->GetTransform(), false);
    }
    LocalAvatar().Init(kLocalId, true);
    mate.Avatar->Init(2, false);
    enemy.Avatar->Init(3, false);
    // Reads the three tags afresh on each use, in the order local player, mate, enemy.
    const auto shown = [&] {
        return std::vector<bool>{LocalAvatar().PlayerTag()->ActiveSelf(), mate.Avatar->PlayerTag()->ActiveSelf(),
                                 enemy.Avatar->PlayerTag()->ActiveSelf()};
    };
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, false}));

    // The local player moves to Red: every avatar's tag follows.
    EventManager::Send(EventPlayerJoinTeam::Create(PlayerJoinTeamData(kLocalId, PlayerTeam::RedTeam)));
    // Neither remote player changed team. The Red one has become the teammate and the Blue one an
    // opponent, so the two tags trade places.
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, true}));

    // A dead teammate's tag goes; in free-for-all nobody's shows.
    enemy.Avatar->ReceiveCall({3, "RPC_KillPlayer", RpcTarget::All, {int32_t{2}, std::monostate{}, uint8_t{2}}});
    // Player 3 counts as a teammate since the move to Red, so his death hides the last tag that
    // was showing.
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false}));
    GameModeSettings::Instance()._selectedGameMode = GameModeTypes::FFA;
    enemy.Avatar->AllowNextRespawn();  // the master placed him
    enemy.Avatar->ReceiveCall({3, "RPC_PlayerRespawn", RpcTarget::Others, {}});
    // This avatar has received no call since the mode was changed, so its tag is worked out again
    // by hand. The other one was respawned after the change.
    mate.Avatar->UpdatePlayerTag();
    // Player 3 is alive again and on the local player's team, which in team play would show his
    // tag, so here it is the mode that hides it.
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false}));
}

// Sets up the opposite of each expected result first, a running spawn retry and the secondary
// weapon in hand, so that Init has something to change.
WORLD_TEST_F(AvatarNetwork, BindingTheLocalAvatarMakesItsRecordTheLocalOneStopsTheSpawnRetryAndArmsThePrimary) {
    StartMatch();
    SpawnManager* spawns = SpawnManager::Instance();
    EventManager::Send(EventPlayerJoinTeam::Create(PlayerJoinTeamData(kLocalId, PlayerTeam::BlueTeam)));
    spawns->StartSpawning();
    // If no retry were running, the check after Init would pass without proving anything.
    ASSERT_TRUE(spawns->IsRetryingSpawn());
    Loadout().SwitchWeaponTo(SlotTypes::Secondary);
    // Gives the weapon switch time to finish; the next line makes sure that it did before Init is
    // called.
    StepSeconds(1.0f);
    ASSERT_EQ(LocalInventory().EquippedSlot(), SlotTypes::Secondary);

    LocalAvatar().Init(kLocalId, true);
    EXPECT_FALSE(spawns->IsRetryingSpawn());
    EXPECT_EQ(LocalInventory().EquippedSlot(), SlotTypes::Primary);
    EXPECT_EQ(PlayerStatManager::Instance()->LocalPlayerStats(), LocalAvatar().Stats());
    // Binding also names the game object after the player.
    EXPECT_EQ(LocalAvatar().GetGameObject()->Name(), LocalAvatar().PlayerName());
}

// Attaches one armed and one unarmed remote character, then takes the unarmed one through death, a
// weapon change while dead and a respawn.
WORLD_TEST_F(AvatarNetwork, ARemoteCharacterShowsTheEquippedWeaponOrNineAndADeadPlayersNewWeaponStaysHidden) {
    StartMatch();
    const char* kNoWeapon = "Error. Equipped weapon is null while instantiating character";
    torvex::test::BusRecorder<EventPlayerKilled, uint8_t> kills(
        [](const EventPlayerKilled& m) { return m.PlayerKillData().VictimWeaponID(); });
    struct Case {
        int32_t player;
        bool equipped;
        uint8_t shown;
    };
    // Player 3 starts without a weapon and falls back to the knife. He stays in the match after
    // the loop and is the one who dies below.
    for (const Case& c : {Case{2, true, kRifle}, Case{3, false, kKnife}}) {
        const Remote remote = AddRemoteAvatar(c.player);
        if (c.equipped) GiveRemoteWeapon(remote, kRifle);
        // The log is shared by both rows, so the difference from this count belongs to this Init
        // alone: one error without a weapon, none with one.
        const int errors = Logs().CountContaining(kNoWeapon);
        remote.Avatar->Init(c.player, false);
        EXPECT_EQ(remote.Avatar->LastWeaponID(), c.shown) << c.player;
        TPWeaponView* view = remote.ThirdPerson->EquippedWeapon();
        // Stops here on null, since the view is dereferenced below.
        ASSERT_NE(view, nullptr) << c.player;
        EXPECT_EQ(view->WeaponData()->ID(), c.shown) << c.player;
        EXPECT_TRUE(view->GetGameObject()->ActiveSelf()) << c.player;
        EXPECT_EQ(Logs().CountContaining(kNoWeapon) - errors, c.equipped ? 0 : 1) << c.player;
    }

    // Player 3 dies holding nothing: the kill names weapon 9. A switch while dead moves his
    // record and the model, which stays hidden until the respawn.
    PlayerNetwork* avatar = GameNetworkManager::Instance().FindPlayerByActorID(3);
    TPWeaponViewManager* thirdPerson = avatar->TPWeaponViewManager();
    avatar->ReceiveCall({3, "RPC_KillPlayer", RpcTarget::All, {int32_t{2}, std::monostate{}, uint8_t{2}}});
    ASSERT_EQ(kills.Seen(), std::vector<uint8_t>{kKnife});
    // The loop's Remote values are out of scope, so one is put together from the avatar found by
    // id. The weapon is given before the change call, so there is a pistol to switch to.
    GiveRemoteWeapon(Remote{avatar, nullptr, thirdPerson, avatar->Stats()}, kPistol);
    avatar->ReceiveCall({3, "RPC_ChangeWeapon", RpcTarget::Others, {kPistol}});
    EXPECT_EQ(avatar->LastWeaponID(), kPistol);
    EXPECT_EQ(avatar->Stats()->Inventory().EquippedSlot(), SlotTypes::Secondary);
    EXPECT_EQ(thirdPerson->EquippedWeapon()->WeaponData()->ID(), kPistol);
    // The model was exchanged for the pistol but remains inactive, because its owner is dead.
    EXPECT_FALSE(thirdPerson->EquippedWeapon()->GetGameObject()->ActiveSelf());
    avatar->AllowNextRespawn();  // the master placed him
    avatar->ReceiveCall({3, "RPC_PlayerRespawn", RpcTarget::Others, {}});
    // The respawn call shows the weapon chosen while dead, without a second change call.
    EXPECT_TRUE(thirdPerson->EquippedWeapon()->GetGameObject()->ActiveSelf());
}

WORLD_TEST_F(AvatarNetwork, ARemoteAvatarTurnsOnlyTowardAReceivedAimPointAndOnlyAboutTheUpAxis) {
    StartMatch();
    const Remote remote = AddRemoteAvatar(2);
    auto handler = std::make_shared<AimingHandler>();
    // Replaces the handler before Init, so that every frame from then on reads its aim point from
    // this one.
    remote.Avatar->SetHandler(handler);
    remote.Avatar->Init(2, false);
    engine::Transform* body = remote.Avatar->GetTransform();
    // Away from the origin, so that turning toward a zero point would show.
    body->SetPosition(glm::vec3(3.0f, 0.0f, 4.0f));
    // A glm quaternion takes w first, so this is no rotation at all and the body faces +Z.
    body->SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    // The aim is still zero. Seen from (3, 0, 4) the origin lies toward (-0.6, 0, -0.8), so
    // treating zero as a real point would swing the body almost right round in these frames.
    StepFrames(30);
    EXPECT_NEAR(glm::distance(body->Forward(), glm::vec3(0.0f, 0.0f, 1.0f)), 0.0f, 1e-5f);

    handler->aim = glm::vec3(13.0f, 5.0f, 4.0f);
    // The aim lies at (10, 5, 0) from the body. Dropping the height leaves +X, the direction
    // expected after 90 frames; a body that also tilted would miss it.
    StepFrames(90);
    EXPECT_NEAR(glm::distance(body->Forward(), glm::vec3(1.0f, 0.0f, 0.0f)), 0.0f, 1e-3f);
    const engine::Transform* camera = remote.Avatar->PlayerMainCameraTransform();
    // The camera does take the height into account. The direction is measured from the camera's
    // own position, which need not be the body's.
    const glm::vec3 toAim = glm::normalize(handler->aim - camera->Position());
    EXPECT_NEAR(glm::distance(camera->Forward(), toAim), 0.0f, 1e-3f);
}
