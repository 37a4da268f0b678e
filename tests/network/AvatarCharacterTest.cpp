// The characters avatars wear: in a three-client team deathmatch on Harbor, team models from each
// client's pool, the local one parked inactive, hits resolved by the engine's ray casts on the
// pooled hit boxes, and the spawn shield that turns those hit boxes off; in one world with the
// authored templates, the local model in a bot match, models going back to the pool and taken
// again, and what a worn model shows each frame.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "backend/PlayerInventoryHelper.h"
#include "backend/PlayerWeaponData.h"
#include "combat/AimAssistTarget.h"
#include "combat/CharacterProps.h"
#include "combat/FPSController.h"
#include "combat/FPSMouseLook.h"
#include "combat/ObjectProfile.h"
#include "combat/PlayerNetworkSettings.h"
#include "combat/PlayerSoundManager.h"
#include "combat/RaycastManager.h"
#include "combat/SoldierAnimator.h"
#include "core/EventManager.h"
#include "core/GameSettings.h"
#include "core/events/EventAimChange.h"
#include "core/events/EventIlvulnerability.h"
#include "core/events/EventPlayerShoot.h"
#include "core/events/EventRaycastHit.h"
#include "core/events/EventStartWeaponSwitch.h"
#include "hud/MinimapManager.h"
#include "match/BasicSpawnManager.h"
#include "match/CharacterPoolingManager.h"
#include "match/CharacterTemplateLoader.h"
#include "match/GameModeSettings.h"
#include "match/SpawnManager.h"
#include "match/SpawnManagerBase.h"
#include "match/WeaponObtainer.h"
#include "network/PlayerNetworkHandlerRealtime.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioSource.h"
#include "platform/media/SkinnedMeshRenderer.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/services/CameraShake.h"
#include "tests/match/TeamDeathmatchRoom.h"
#include "tests/support/BusRecorder.h"
#include "tests/support/LoadoutWorld.h"
#include "tests/support/TouchInput.h"

namespace torvex::test {
namespace {

using PlayerService::Data::PlayerWeaponData;

// The controller is looked up through the client that is current at the call, so this has to be
// used inside that client's Run or WithAvatar. Nothing is checked for null: the mode needs a spawn
// manager that already has a pool.
CharacterPoolingManager& Pool() {
    return *InGameController::Instance()->CurrentGameMode()->SpawnManager()->CharacterPoolingManager;
}

// Every model the client's pool holds, idle or worn.
std::set<const engine::GameObject*> PoolModels() {
    // Joining both lists in one set makes the result independent of who wears what. Two equal
    // sets, taken before and after a change, therefore mean that no model was made or dropped in
    // between, even if some changed hands.
    std::set<const engine::GameObject*> models;
    for (const TeamCharacter& idle : Pool().CharacterPool) models.insert(idle.Character.Get());
    for (const auto& [id, worn] : Pool().SpawnedCharacters) models.insert(worn.Character.Get());
    return models;
}

// The team is read from the model itself and not from its wearer, so the tests can compare the
// two. A model without an aim target counts as having no team.
PlayerTeam ModelTeam(const engine::GameObject& model) {
    const AimAssistTarget* target = model.GetComponent<AimAssistTarget>();
    return target ? target->PlayerTeamValue() : PlayerTeam::None;
}

// What the shooter's client saw its ray casts hit: the avatar and the model of each body part.
struct BodyHit {
    // Plain pointers into the shooter's world, meant for comparing with that client's own objects
    // while it is current.
    const PlayerNetwork* avatar;
    const engine::GameObject* model;
};

class AvatarCharacters : public testing::Test {
protected:
    void SetUp() override {
        // The clients join in turn, and the next one opens only when the last has a team. This
        // keeps the order of the team choices fixed, which the tests need: they rely on player 1
        // being Blue and player 2 Red.
        for (int i = 0; i < 3; ++i) {
            room.Open(i);
            room.match.Run(i, [&](engine::World&) {
                engine::GameObject::Create("Minimap")->AddComponent<MinimapManager>();
                // The recorders listen on the bus of client 0 alone, because player 1 does the
                // shooting in these tests. They have to be created while that client is current.
                if (i != 0) return;
                shields = std::make_unique<BusRecorder<EventIlvulnerability, std::pair<int32_t, bool>>>(
                    [](const EventIlvulnerability& m) { return std::pair{m.PlayerId(), m.IsOn()}; });
                hits = std::make_unique<BusRecorder<EventRaycastHit, std::vector<BodyHit>>>([](const EventRaycastHit& m) {
                    std::vector<BodyHit> bodies;
                    for (const ObjectProfile* profile : m.HitData().ObjectProfileList()) {
                        // A shot may carry empty profiles or hit things that are not bodies, and
                        // both are skipped. A shot that meets no body still yields an entry, an
                        // empty list, so the tests can tell a miss from a shot that was not
                        // resolved.
                        if (!profile || profile->ObjectCategory != ObjectCategories::PlayerBody) continue;
                        // A hit profile sits on a body part directly below the model, so one step
                        // up the hierarchy gives the model.
                        bodies.push_back({profile->Player.PlayerNetwork(), profile->GetTransform()->Parent()->GetGameObject()});
                    }
                    return bodies;
                });
            });
            ASSERT_TRUE(room.match.StepUntil([&] { return room.TeamOf(i, TdmRoom::PlayerOf(i)) != PlayerTeam::None; }, 900)) << i;
        }
        ASSERT_TRUE(room.match.StepUntil([&] { return room.AliveEverywhere({1, 2, 3}); }, 600));
    }

    void TearDown() override {
        // The recorders are released while client 0 is current, as they were created, so that they
        // leave the same bus they joined.
        room.match.Run(0, [&](engine::World&) {
            shields.reset();
            hits.reset();
        });
    }

    // Player 1 (client 0, Blue) fires his rifle at the torso of the victim's model from 1.5 m.
    void ShootTorsoOf(int32_t victim) {
        room.WithAvatar(0, victim, [&](PlayerNetwork* avatar) {
            ASSERT_NE(avatar, nullptr);
            ASSERT_NE(avatar->Character(), nullptr);
            const glm::vec3 torso = avatar->Character()->GetTransform()->Find("Torso")->Position();
            // The ray starts 1.5 m from the torso along positive z and flies along negative z.
            // With the torso at z = 4, for example, it starts at 5.5 and meets the torso after 1.5
            // m, whichever way the victim is facing.
            const glm::vec3 origin = torso + glm::vec3(0.0f, 0.0f, 1.5f);
            const auto rifle = PlayerWeaponData::Find(
                PlayerService::Helper::PlayerInventoryHelper::CalculateUniqueId(1, TdmRoom::kRifleInstance, TdmRoom::kRifle));
            EventManager::Send(EventPlayerShoot::Create(ShootData(1, PlayerTeam::BlueTeam, rifle, origin, true, origin,
                                                                  {glm::vec3(0.0f, 0.0f, -1.0f)}, 100.0f, true, true)));
        });
        // The callers look at all three clients straight after this, so the hit and the kill that
        // follows it get six frames to reach the others.
        room.match.StepFrames(6);
    }

    // Gives one answer per client, in client order. A client that has no avatar for the player
    // answers false, so a missing avatar cannot pass for a kill.
    std::vector<bool> KilledEverywhere(int32_t player) {
        std::vector<bool> killed;
        for (int c = 0; c < 3; ++c) room.WithAvatar(c, player, [&](PlayerNetwork* a) { killed.push_back(a && a->PlayerKilled()); });
        return killed;
    }

    // Declared before the recorders and therefore destroyed after them.
    TdmRoom room{3, {.roundDuration = 300.0f}};
    std::unique_ptr<BusRecorder<EventIlvulnerability, std::pair<int32_t, bool>>> shields;
    std::unique_ptr<BusRecorder<EventRaycastHit, std::vector<BodyHit>>> hits;
};

TEST_F(AvatarCharacters, EveryAvatarWearsAPooledModelOfItsTeamAndATeamChangeTradesItInThePool) {
    for (int c = 0; c < 3; ++c) {
        for (int32_t p = 1; p <= 3; ++p) {
            SCOPED_TRACE(testing::Message() << "client " << c << ", player " << p);
            room.WithAvatar(c, p, [&](PlayerNetwork* a) {
                ASSERT_NE(a, nullptr);
                engine::GameObject* model = a->Character();
                ASSERT_NE(model, nullptr);
                // The model's team is compared with the team in that client's own record, so a
                // client that dressed an avatar for an outdated team would fail here.
                const PlayerTeam team = a->Stats()->PlayerTeamValue();
                EXPECT_EQ(ModelTeam(*model), team);
                // The worn list is keyed by player id and must name the very model the avatar
                // holds, since the pool uses that id to take the model back.
                EXPECT_EQ(Pool().SpawnedCharacters.at(p).Character.Get(), model);
                EXPECT_NEAR(model->GetTransform()->LocalPosition().y, PlayerNetwork::kCharacterOffsetY, 1e-5f);
                EXPECT_EQ(model->GetComponent<AimAssistTarget>()->PlayerID, p);
                EXPECT_NE(a->ReceivedMovementState(), 255);
                ASSERT_NE(a->MinimapObject(), nullptr);
                EXPECT_EQ(a->MinimapObject()->PlayerId(), p);
                const bool local = p == TdmRoom::PlayerOf(c);
                EXPECT_EQ(a->MinimapObject()->Type(), local ? MinimapObjectType::LocalPlayer : MinimapObjectType::RemotePlayer);
                // Only the others' copies show a body; only the own avatar sees, looks and moves.
                EXPECT_EQ(model->ActiveSelf(), !local);
                EXPECT_EQ(a->FirstPersonView()->ActiveSelf(), local);
                EXPECT_EQ(a->LocalMouseLook()->Enabled(), local);
                EXPECT_EQ(a->GetFPSController()->Enabled(), local);
                EXPECT_EQ(a->WeaponObtainer()->Enabled(), local);
                if (local) {
                    // Checked for the own avatar only, because the statistics manager and the
                    // spawn manager belong to the client: its local record must be this avatar's
                    // record, and no spawn attempt may still be running.
                    EXPECT_EQ(PlayerStatManager::Instance()->LocalPlayerStats(), a->Stats());
                    EXPECT_FALSE(SpawnManager::Instance()->IsRetryingSpawn());
                }
            });
        }
    }

    // The local avatar hands the fire button to its adapter each frame.
    room.match.Run(0, [](engine::World&) { torvex::test::HoldFireButton(true); });
    room.match.StepFrames(2);
    room.WithAvatar(0, 1, [](PlayerNetwork* a) {
        EXPECT_EQ(a->GetGameObject()->GetComponent<PlayerNetworkHandlerRealtime>()->InputState(),
                  static_cast<uint8_t>(PlayerInputState::Fire));
        torvex::test::HoldFireButton(false);
    });

    // Player 2 leaves Red for Blue: on every client his Red model goes back to the pool and he
    // comes back in a Blue one.
    std::vector<const engine::GameObject*> redModels;
    // Each client has its own copies of the models, so player 2's Red model is remembered per
    // client and later compared within the same client.
    for (int c = 0; c < 3; ++c) room.WithAvatar(c, 2, [&](PlayerNetwork* a) { redModels.push_back(a->Character()); });
    // True only when each of the three clients shows player 2 alive, with a model and a record of
    // the wanted team. Checking both matters because the record can change before the avatar has
    // come back in its new model.
    const auto wears = [&](PlayerTeam team) {
        for (int c = 0; c < 3; ++c) {
            bool ok = false;
            room.WithAvatar(c, 2, [&](PlayerNetwork* a) {
                ok = a && !a->PlayerKilled() && a->Character() && ModelTeam(*a->Character()) == team &&
                     a->Stats()->PlayerTeamValue() == team;
            });
            if (!ok) return false;
        }
        return true;
    };
    // Index 1 is the client of player 2, so he asks for the change himself and the other two
    // clients learn of it over the network.
    room.match.Run(1, [](engine::World&) { RoomController::Instance()->JoinedTeam(static_cast<int32_t>(PlayerTeam::BlueTeam)); });
    ASSERT_TRUE(room.match.StepUntil([&] { return wears(PlayerTeam::BlueTeam); }, 900));
    std::vector<std::set<const engine::GameObject*>> modelsBefore;
    for (int c = 0; c < 3; ++c) {
        room.match.Run(c, [&](engine::World&) {
            SCOPED_TRACE(c);
            const engine::GameObject* red = redModels[static_cast<size_t>(c)];
            ASSERT_NE(red, nullptr);
            EXPECT_EQ(red->GetTransform()->Parent(), Pool()._characterPoolParent.Get());
            // Exactly one entry: a model listed twice could be handed to two avatars, and one not
            // listed would be lost to the pool although it hangs under the pool's parent.
            EXPECT_EQ(std::count_if(Pool().CharacterPool.begin(), Pool().CharacterPool.end(),
                                    [&](const TeamCharacter& idle) { return idle.Character.Get() == red; }),
                      1);
            // Taken after the change to Blue, so a Blue model made for that change is already
            // counted. The return to Red then has to manage with what is there.
            modelsBefore.push_back(PoolModels());
        });
    }

    // Back to Red: an idle Red model is taken again, none is made.
    room.match.Run(1, [](engine::World&) { RoomController::Instance()->JoinedTeam(static_cast<int32_t>(PlayerTeam::RedTeam)); });
    ASSERT_TRUE(room.match.StepUntil([&] { return wears(PlayerTeam::RedTeam); }, 900));
    for (int c = 0; c < 3; ++c) {
        room.WithAvatar(c, 2, [&](PlayerNetwork* a) {
            // The same set as before means that the Red model now worn came out of the pool, and
            // that the Blue one went back into it.
            EXPECT_EQ(PoolModels(), modelsBefore[static_cast<size_t>(c)]) << c;
            EXPECT_EQ(a->Character()->GetTransform()->Parent(), a->GetTransform()) << c;
        });
    }
}

TEST_F(AvatarCharacters, ARealShotHitsThePooledHitBoxOnEveryClientButPassesThroughTheShield) {
    ShootTorsoOf(2);
    room.match.Run(0, [&](engine::World&) {
        ASSERT_FALSE(hits->Seen().empty());
        // One ray gives one body hit, so the shot is not counted again for a second hit box of the
        // same model.
        ASSERT_EQ(hits->Seen().back().size(), 1u);
        const BodyHit hit = hits->Seen().back().front();
        // The recorded pointers belong to client 0, so the lookup they are compared with has to
        // run in that client too.
        EXPECT_EQ(hit.avatar, GameNetworkManager::Instance().FindPlayerByActorID(2));
        EXPECT_EQ(hit.model, hit.avatar->Character());
    });
    EXPECT_EQ(KilledEverywhere(2), std::vector<bool>(3, true));

    // Back after the respawn wait and shielded: the same shot meets no hit box.
    ASSERT_TRUE(room.match.StepUntil([&] {
        bool shielded = false;
        room.WithAvatar(0, 2, [&](PlayerNetwork* a) { shielded = a && !a->PlayerKilled() && a->IlvulOn(); });
        return shielded;
    }, 600));
    // The count is kept so that the shot at the shielded player can be shown to have been
    // resolved: one more entry must arrive, and it must be empty. Without this, a shot that was
    // not fired would look like one that passed through.
    const size_t shots = hits->Seen().size();
    ShootTorsoOf(2);
    room.match.Run(0, [&](engine::World&) {
        ASSERT_EQ(hits->Seen().size(), shots + 1);
        EXPECT_TRUE(hits->Seen().back().empty());
    });
    EXPECT_EQ(KilledEverywhere(2), std::vector<bool>(3, false));

    ASSERT_TRUE(room.match.StepUntil([&] { return room.AliveEverywhere({2}); }, 300));
    // The same shot kills again, so the hit boxes switched off for the shield have come back on.
    ShootTorsoOf(2);
    EXPECT_EQ(KilledEverywhere(2), std::vector<bool>(3, true));
    room.match.Run(0, [&](engine::World&) {
        // The other players' shields are reported on the same bus, so the list is cut down to
        // player 2 before its order is compared.
        std::vector<std::pair<int32_t, bool>> ofPlayer2;
        for (const auto& seen : shields->Seen())
            if (seen.first == 2) ofPlayer2.push_back(seen);
        // The first spawn and the respawn, each on and then off.
        EXPECT_EQ(ofPlayer2, (std::vector<std::pair<int32_t, bool>>{{2, true}, {2, false}, {2, true}, {2, false}}));
    });
}

// What one client's copy of a player holds that a pooled avatar and model carry from life to
// life: the record's health and damage taken, the avatar's layer, the body's materials, every hit
// box's state, and what the client's physics keeps.
struct LifeState {
    int16_t health = 0;
    bool damageTaken = false;  // from the shooter
    int32_t avatarLayer = -1;
    std::vector<std::string> materials;
    std::vector<std::tuple<bool, bool, int32_t, bool>> hitBoxes;  // enabled, trigger, layer, kinematic
    size_t colliders = 0;
    size_t parked = 0;
    // Being defaulted, the comparison covers each member, so a field added here is compared
    // without further work. The lists also have to agree in order, which holds because a pooled
    // model keeps its parts in the same order.
    bool operator==(const LifeState&) const = default;
};

// Reads the client that is current at the call. If the record, the avatar or the model is missing,
// the default state comes back, with health 0 and no hit boxes, which differs from that of a
// living player.
LifeState LifeOf(int32_t player) {
    LifeState state;
    const PlayerStats* record = PlayerStatManager::Instance()->TryFind(player);
    PlayerNetwork* avatar = GameNetworkManager::Instance().FindPlayerByActorID(player);
    if (!record || !avatar || !avatar->Character()) return state;
    state.health = record->Health;
    state.damageTaken = record->GetSavedDamage(1) != 0;  // player 1 is the shooter
    state.avatarLayer = avatar->GetGameObject()->Layer();
    if (const auto* body = avatar->Character()->GetComponentInChildren<media::SkinnedMeshRenderer>(true)) {
        state.materials = body->SharedMaterials();
    }
    for (const engine::Ref<ObjectProfile>& profile : avatar->Character()->GetComponent<SoldierAnimator>()->ObjectProfileList) {
        const BodyProfile* part = profile ? profile->GetBodyProfile() : nullptr;
        if (!part) continue;
        for (const engine::Ref<physics::Collider>& collider : part->Colliders()) {
            if (!collider) continue;
            // This reads whether a collider is active as well as enabled. On player 2's own client
            // his model is parked inactive, so the same hit boxes read differently there than on
            // the other clients.
            state.hitBoxes.emplace_back(collider->IsActiveAndEnabled(), collider->IsTrigger(),
                                        collider->GetGameObject()->Layer(), part->Rigidbody() && part->Rigidbody()->IsKinematic());
        }
    }
    const physics::PhysicsWorld* physicsWorld = physics::PhysicsWorld::Find();
    // The totals cover the client's whole physics world. Colliders registered again at a respawn
    // without the old ones being removed would make them grow from life to life.
    state.colliders = physicsWorld ? physicsWorld->ColliderCount() : 0;
    state.parked = physicsWorld ? physicsWorld->ParkedColliderCount() : 0;
    return state;
}

TEST_F(AvatarCharacters, EveryLifeOfAPooledAvatarStartsAsTheFirstDid) {
    std::vector<LifeState> first(3);
    // The first life is recorded per client, because the clients rightly differ: the player's own
    // copy is parked and the others show a body. Later lives are compared with the same client's
    // first.
    for (int c = 0; c < 3; ++c) room.match.Run(c, [&](engine::World&) { first[static_cast<size_t>(c)] = LifeOf(2); });
    ASSERT_EQ(first[0].health, PlayerStats::kFullHealth);
    // Guards the comparison below, which would hold without proving anything if both sides had no
    // hit boxes.
    ASSERT_FALSE(first[0].hitBoxes.empty());
    // Two further lives are played, not one, so that something that piles up with each respawn or
    // appears only at the second reuse is found as well.
    for (int life = 2; life <= 3; ++life) {
        SCOPED_TRACE("life " + std::to_string(life));
        // A real shot at the torso: it only kills if the hit boxes came back from the last life.
        ShootTorsoOf(2);
        ASSERT_EQ(KilledEverywhere(2), std::vector<bool>(3, true));
        ASSERT_TRUE(room.match.StepUntil([&] { return room.AliveEverywhere({2}); }, 600));
        for (int c = 0; c < 3; ++c) {
            room.match.Run(c, [&](engine::World&) { EXPECT_EQ(LifeOf(2), first[static_cast<size_t>(c)]) << "client " << c; });
        }
    }
}

TEST_F(AvatarCharacters, TheAimAssistAndTheCrosshairSeeAPooledModelThroughAVolumeOfTheMap) {
    room.match.StepSeconds(3.0f);  // past the spawn shield
    glm::vec3 torso{0.0f};
    room.WithAvatar(0, 2, [&](PlayerNetwork* avatar) {
        ASSERT_NE(avatar, nullptr);
        ASSERT_FALSE(avatar->IlvulOn());
        torso = avatar->Character()->GetTransform()->Find("Torso")->Position();
        // A trigger volume without a profile between the eye and the enemy.
        engine::GameObject* volume = engine::GameObject::Create("Volume");
        // The volume's centre is 1.5 m in front of the torso and it is 0.2 m thick, so with the
        // torso at z = 0 it spans 1.4 to 1.6. The eye looks from z = 3.0, and its ray has to cross
        // the volume before it reaches the enemy.
        volume->GetTransform()->SetPosition(torso + glm::vec3(0.0f, 0.0f, 1.5f));
        auto* box = volume->AddComponent<physics::BoxCollider>();
        box->SetSize({2.0f, 2.0f, 0.2f});
        box->SetIsTrigger(true);
    });
    // Gives the new volume a frame to take its place in the world before rays are cast through it.
    room.match.StepFrames(1);
    room.WithAvatar(0, 2, [&](PlayerNetwork* avatar) {
        const glm::vec3 eye = torso + glm::vec3(0.0f, 0.0f, 3.0f);
        // The volume has no profile, so a cast that stopped at the nearest collider would return
        // null. Finding the body means that the trigger was passed over. The range of 10 m leaves
        // plenty beyond the 3 m to the torso.
        const ObjectProfile* seen = RaycastManager::Instance()->RaycastToSomewhere(eye, {0.0f, 0.0f, -1.0f}, 10.0f);
        ASSERT_NE(seen, nullptr);
        EXPECT_EQ(seen->ObjectCategory, ObjectCategories::PlayerBody);
        EXPECT_EQ(seen->Player.PlayerNetwork(), avatar);
        // The local player's crosshair on him finds him too, once a weapon gives it a range.
        EventManager::Send(EventStartWeaponSwitch::Create(PlayerWeaponData::Find(
            PlayerService::Helper::PlayerInventoryHelper::CalculateUniqueId(1, TdmRoom::kRifleInstance, TdmRoom::kRifle))));
        PlayerNetwork* local = GameNetworkManager::Instance().LocalPlayer();
        // The avatar is put 1.6 m below the wanted eye point so that its camera ends up there, and
        // the camera is then turned towards the torso. This repeats the ray from above, now cast
        // by the manager itself.
        local->GetTransform()->SetPosition(eye - glm::vec3(0.0f, 1.6f, 0.0f));
        local->PlayerMainCameraTransform()->LookAt(torso);
    });
    room.match.StepFrames(1);
    room.WithAvatar(0, 2, [&](PlayerNetwork* avatar) {
        // With no range the crosshair could find nobody, so this tells a weapon switch that did
        // not arrive from a ray that missed.
        ASSERT_GT(RaycastManager::Instance()->CosLocalRange(), 0.0f);
        const ObjectProfile* aimed = RaycastManager::Instance()->CenterOfScreenProfile();
        ASSERT_NE(aimed, nullptr);
        EXPECT_EQ(aimed->Player.PlayerNetwork(), avatar);
    });
}

// A remote avatar's adapter that has received the given aim point and movement state.
class StreamHandler final : public IPlayerNetworkHandler {
public:
    // Outgoing calls go nowhere and no receiver is kept, so nothing arrives through this adapter
    // by itself. A test hands incoming calls straight to the avatar with ReceiveCall.
    void Send(PlayerNetworkCall) override {}
    void SetReceiver(Receiver) override {}
    glm::vec3 ReceivedAimRotation() const override { return aim; }
    uint8_t MovementState() const override { return movementState; }
    // Left open for the tests to change after the adapter has been given to an avatar. Both sides
    // share the same object, so a new value is seen at the avatar's next read.
    glm::vec3 aim{0.0f};
    uint8_t movementState = 0;
};

// The loadout match with the authored avatar and character templates in the mode's pool and a
// minimap; the local player is Blue.
class PooledCharacters : public LoadoutWorld {
protected:
    // The order matters: StartMatch has to come first because the controller, its mode and the
    // local record used below must exist. The team is set before a test calls Init, since Init
    // picks the model by the team in the record.
    void StartWithPool() {
        StartMatch();
        engine::GameObject::Create("Minimap")->AddComponent<MinimapManager>();
        auto spawns = std::make_shared<BasicSpawnManager>();
        spawns->CharacterPoolingManager = CharacterTemplateLoader::Load();
        ASSERT_NE(spawns->CharacterPoolingManager, nullptr);
        InGameController::Instance()->CurrentGameMode()->SetSpawnManager(spawns);
        PlayerStatManager::Instance()->LocalPlayerStats()->SetPlayerTeamValue(PlayerTeam::BlueTeam);
    }
};

WORLD_TEST_F(PooledCharacters, AnAvatarMadeFromTheTemplateTakesTheModesSettingsForItsSoundsAndShake) {
    StartWithPool();
    auto settings = std::make_shared<PlayerNetworkSettings>();
    settings->HitSounds = {std::make_shared<media::AudioClip>("Hit")};
    // Put on the mode before the avatar is instantiated, because the avatar takes its settings
    // from there while it is being made.
    InGameController::Instance()->CurrentGameMode()->_playerNetworkSettings = settings;
    engine::GameObject* object =
        engine::World::Current()->Instantiate("PlayerAvatar", glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f), nullptr);
    ASSERT_NE(object, nullptr);
    PlayerNetwork* avatar = object->GetComponent<PlayerNetwork>();
    EXPECT_EQ(avatar->Settings(), settings);
    // The sound manager must hold the same settings object as the avatar, not one with equal
    // contents.
    EXPECT_EQ(object->GetComponent<PlayerSoundManager>()->_settings, settings);
    // The eye camera shakes when its player is hurt.
    EXPECT_NE(avatar->PlayerMainCameraTransform()->GetGameObject()->GetComponent<platform::services::CameraShake>(),
              nullptr);
}

WORLD_TEST_F(PooledCharacters, TheLocalModelIsParkedInactiveButInABotMatchOnlyItsMeshesAndWeaponsHide) {
    StartWithPool();
    struct Case {
        GameModeTypes mode;
        bool botMatch;
    };
    // Both cases run on one avatar in one world, so the second Init also has to undo what the
    // first one did to the model.
    for (const Case& c : {Case{GameModeTypes::TDM, false}, Case{GameModeTypes::AI, true}}) {
        SCOPED_TRACE(c.botMatch ? "bot match" : "team match");
        GameModeSettings::Instance()._selectedGameMode = c.mode;
        GameSettings::IsAIMode() = c.botMatch;
        LocalAvatar().Init(kLocalId, true);
        StepFrames(2);
        engine::GameObject* model = LocalAvatar().Character();
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(ModelTeam(*model), PlayerTeam::BlueTeam);
        EXPECT_EQ(model->GetTransform()->Parent(), LocalAvatar().GetTransform());
        // The two modes hide the model in opposite ways. In a team match the whole object is
        // inactive while its mesh and weapons stay enabled; in a bot match the object is active
        // and just those two are off.
        EXPECT_EQ(model->ActiveSelf(), c.botMatch);
        // The search includes inactive objects. It has to, because in the team match the model
        // itself is inactive and an ordinary search would find nothing to check.
        EXPECT_EQ(model->GetComponentInChildren<media::SkinnedMeshRenderer>(true)->Enabled(), !c.botMatch);
        EXPECT_EQ(model->GetComponent<CharacterProps>()->thirdPersonWeapons->ActiveSelf(), !c.botMatch);
        EXPECT_EQ(LocalAvatar().MinimapObject()->Type(), MinimapObjectType::LocalPlayer);
    }
}

WORLD_TEST_F(PooledCharacters, AModelGivenBackIsLetGoAndTakenAgainAndACopyForNoTeamIsDropped) {
    StartWithPool();
    const Remote remote = AddRemoteAvatar(2);
    PlayerNetwork* avatar = remote.Avatar;
    // No team yet: a fresh copy that is nobody else's, dropped at the next take.
    avatar->Init(2, false);
    // A tracking reference and not a plain pointer, so that it can be tested after the copy has
    // been destroyed.
    const engine::Ref<engine::GameObject> untracked(avatar->Character());
    ASSERT_TRUE(untracked);
    EXPECT_FALSE(Pool().SpawnedCharacters.contains(2));
    remote.Stats->SetPlayerTeamValue(PlayerTeam::RedTeam);
    avatar->Init(2, false);
    // Init lets go of the untracked copy, and the frame gives its destruction time to take effect
    // before the reference is tested.
    StepFrames(1);
    EXPECT_FALSE(untracked);
    engine::GameObject* red = avatar->Character();
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(ModelTeam(*red), PlayerTeam::RedTeam);
    CharacterProps* props = red->GetComponent<CharacterProps>();
    EXPECT_EQ(avatar->CharacterProps(), props);
    // The profiles on the body name their wearer, and hits are credited through them. A taken
    // model must therefore be marked anew, or a hit would go to whoever wore it last.
    for (const auto& profile : props->PlayerBodyProfileArray) EXPECT_EQ(profile->Player.PlayerNetwork(), avatar);

    // The round end gives it back: the avatar no longer reaches it, and the next take is that model.
    const auto models = PoolModels();
    // The pool clears the avatar's links as well as its own entry. If the avatar kept them, it
    // could go on changing a model that somebody else may be wearing by then.
    Pool().ReturnBackToPoolCharacter(2);
    EXPECT_EQ(red->GetTransform()->Parent(), Pool()._characterPoolParent.Get());
    EXPECT_EQ(avatar->Character(), nullptr);
    EXPECT_EQ(avatar->CharacterProps(), nullptr);
    // Called on purpose after the model was given back: with its link gone, the avatar has nothing
    // to switch, so the returned model's hit boxes stay enabled for the next wearer.
    avatar->SetAllColliders(false);
    EXPECT_TRUE(props->PlayerBodyProfileArray.front()->Player.Colliders().front()->Enabled());
    avatar->Init(2, false);
    // The identical model comes back, and the unchanged set in the next line confirms that no
    // second one was made along the way.
    EXPECT_EQ(avatar->Character(), red);
    EXPECT_EQ(PoolModels(), models);
}

WORLD_TEST_F(PooledCharacters, AWornRemoteModelReloadsFollowsTheStreamedStanceAndCarriesTheTagAboveItsSpine) {
    StartWithPool();
    const Remote remote = AddRemoteAvatar(2);
    remote.Stats->SetPlayerTeamValue(PlayerTeam::BlueTeam);
    GiveRemoteWeapon(remote, kRifle);
    PlayerNetwork* avatar = remote.Avatar;
    auto* sounds = avatar->GetGameObject()->AddComponent<PlayerSoundManager>();
    auto handler = std::make_shared<StreamHandler>();
    avatar->SetHandler(handler);
    // Created inactive and without contents. The avatar has to find it, place it and switch it on,
    // which the checks further down look at.
    engine::GameObject::Create("PlayerTag", avatar->GetTransform(), false);
    avatar->GetTransform()->SetPosition({2.0f, 3.0f, -4.0f});
    avatar->Init(2, false);
    ASSERT_NE(avatar->Character(), nullptr);
    EXPECT_EQ(avatar->ReceivedMovementState(), 0);

    // Handed in as if another client had sent it. The sound is then looked for on the model's
    // weapon holder, under the weapon's id followed by -tp-reload.
    avatar->ReceiveCall({2, "RPC_PlayerReload", RpcTarget::Others, {}});
    const auto* holder = avatar->Character()->GetComponent<CharacterProps>()->thirdPersonWeapons.Get();
    EXPECT_EQ(holder->GetComponent<media::AudioSource>()->CountPlays(std::to_string(kRifle) + "-tp-reload"), 1);

    handler->movementState = static_cast<uint8_t>(PlayerMovementState::Crouch);
    // The stance streamed by the adapter has to reach three places: the avatar's received state,
    // the animator and the footstep sounds. Two frames leave time for all three.
    StepFrames(2);
    EXPECT_EQ(avatar->ReceivedMovementState(), handler->movementState);
    EXPECT_EQ(avatar->SoldierAnimator()->GetPlayerState(), PlayerMovementState::Crouch);
    EXPECT_EQ(sounds->CurrentMovementState, handler->movementState);
    // The spine sits 1.0 up the model, the model 0.11 below the avatar, the tag 1.0 above the spine.
    const glm::vec3 tag(2.0f, 3.0f - 0.11f + 1.0f + 1.0f, -4.0f);
    EXPECT_NEAR(glm::distance(avatar->PlayerTagPosition(), tag), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::distance(avatar->PlayerTag()->GetTransform()->Position(), tag), 0.0f, 1e-4f);
    EXPECT_TRUE(avatar->PlayerTag()->ActiveSelf());
    avatar->RoundEndHide();
    EXPECT_FALSE(avatar->PlayerTag()->ActiveSelf());
}

WORLD_TEST_F(PooledCharacters, TheLocalAvatarHidesItsViewAtTheRoundEndAndTakesItsMarkerAndCrosshairWhenItGoes) {
    StartWithPool();
    PlayerNetwork& local = LocalAvatar();
    engine::GameObject* view = engine::GameObject::Create("FirstPersonView", local.GetTransform(), false);
    local.SetFirstPersonView(view);
    auto* controller = local.GetGameObject()->AddComponent<physics::CharacterController>();
    local.Init(kLocalId, true);
    ASSERT_TRUE(view->ActiveSelf());

    BusRecorder<EventAimChange, bool> aims([](const EventAimChange& m) { return m.AimOn(); });
    // Set by hand so that the round end finds an aim to finish. One aim message goes out, and the
    // loadout is no longer aiming afterwards.
    Loadout().IsAiming = true;
    local.RoundEndHide();
    EXPECT_EQ(aims.Seen(), std::vector<bool>{true});
    EXPECT_FALSE(Loadout().IsAiming);
    EXPECT_FALSE(view->ActiveSelf());
    EXPECT_FALSE(Crosshair().IsActive());

    // The two arguments act separately: the view comes back with the first while the character
    // controller stays disabled with the second.
    local.ChangePlayerComponentsActivity(true, false);
    EXPECT_TRUE(view->ActiveSelf());
    EXPECT_FALSE(controller->Enabled());

    // The round end switched the crosshair off, so it is put back on first. Otherwise the check
    // after the deactivation would pass without the avatar having done anything.
    Crosshair().ChangeCrossHairActivation(true);
    const engine::Ref<MinimapPlayer> marker(local.MinimapObject());
    ASSERT_TRUE(marker);
    // Deactivating is enough; the avatar need not be destroyed. The crosshair goes off within the
    // call, while the marker is destroyed and its reference reads empty a frame later.
    local.GetGameObject()->SetActive(false);
    EXPECT_FALSE(Crosshair().IsActive());
    StepFrames(1);
    EXPECT_FALSE(marker);
}

}  // namespace
}  // namespace torvex::test
