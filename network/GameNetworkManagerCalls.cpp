// GameNetworkManager: the room-level calls it sends and their receivers, spawning, and the calls of
// the avatar-style handler.
#include "network/GameNetworkManager.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <glm/geometric.hpp>

#include "backend/PlayerWeaponData.h"
#include "combat/FPSMouseLook.h"
#include "combat/WeaponsSettings.h"
#include "core/EventManager.h"
#include "core/GameSettings.h"
#include "core/events/EventBombExploded.h"
#include "core/events/EventChatMessageSend.h"
#include "hud/GameLogManagerSettings.h"
#include "hud/MinimapManager.h"
#include "match/DroppedWeapon.h"
#include "match/InGameController.h"
#include "match/PickupDropManager.h"
#include "match/PlayerStatManager.h"
#include "match/SpawnManager.h"
#include "match/SpawnManagerBase.h"
#include "match/SpawnPoint.h"
#include "match/modes/DefuseGameMode.h"
#include "network/DroppedCallLog.h"
#include "network/GameNetworkManagerHandlerRealtime.h"
#include "network/PlayerNetwork.h"
#include "network/PlayerNetworkHandlerRealtime.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/physics/Collider.h"

namespace {

// Presumes an InGameController in the scene. The mode itself may still be missing, so callers test
// the result before using it.
GameModeBase* CurrentGameMode() {
    InGameController* controller = InGameController::Instance();
    return controller->CurrentGameMode();
}

std::string PlayerText(int32_t playerId) { return "player " + std::to_string(playerId); }

// What a player may have been handed by the running mode: a weapon on sale, one of the default
// loadout (fixed, or of a randomised family), or the bomb when he carries it.
std::optional<std::string> WhyNotObtainable(const GameModeBase* mode, uint8_t weaponId, int32_t instanceId,
                                            int32_t obtainerId) {
    // -1 asks the receiver to make (and announce) an instance of its own.
    if (instanceId < 0 || instanceId > INT16_MAX) return "instance id " + std::to_string(instanceId) + " out of range";
    // An empty result means the weapon is allowed, a text is the reason for the log. The bomb is
    // decided here, before the mode and its lists are read: only the recorded carrier may have it,
    // and a place on the sale list would not help anyone else. The range test above has already
    // refused an instance id such as 40000, since INT16_MAX is 32767.
    if (weaponId == GameNetworkManager::kBombWeaponId) {
        if (GameSettings::C4_Owner() == obtainerId) return std::nullopt;
        return std::string("the bomb, not carried by the sender");
    }
    if (!mode) return std::string("no game mode runs");
    const std::vector<int32_t>& onSale = mode->AvailableWeapons();
    if (std::ranges::find(onSale, static_cast<int32_t>(weaponId)) != onSale.end()) return std::nullopt;
    const DefaultInventoryIds& defaults = mode->_defaultInventoryIds;
    // The weapon id is widened to int for the comparison, so a default id outside the byte range
    // matches nothing: 300 stays 300 and is not taken for weapon 44.
    for (int32_t fixed : {defaults.Melee, defaults.Primary, defaults.Secondary})
        if (fixed == weaponId) return std::nullopt;
    // The loadout objects are looked at in addition to the plain ids. The loadout or one of its
    // slots may be empty, hence the null tests before ID().
    if (const auto& loadout = mode->DefaultInventory()) {
        for (const auto& fixed : {loadout->_melee, loadout->_primary, loadout->_secondary})
            if (fixed && fixed->ID() == weaponId) return std::nullopt;
    }
    // If the weapon settings are not loaded there is no definition, so the random families below
    // allow nothing and the weapon ends in the refusal.
    const auto definition = Settings<WeaponsSettings>::IsLoaded() ? Settings<WeaponsSettings>::Instance().GetWeapon(weaponId) : nullptr;
    if (definition) {
        // A family list counts only while its slot is randomised. A list that is filled in while
        // the switch is off allows no weapon.
        const auto inFamilies = [&](bool randomised, const std::vector<WeaponTypes>& families) {
            return randomised && std::ranges::find(families, definition->WeaponType()) != families.end();
        };
        if (inFamilies(defaults.RandomPrimary, defaults.PrimaryFamilies) ||
            inFamilies(defaults.RandomSecondary, defaults.SecondaryFamilies))
            return std::nullopt;
    }
    return "weapon " + std::to_string(weaponId) + " is neither on sale nor in the default loadout";
}

// Uses the overload without a sender id because the sender may be known only as "the master".
// These lines therefore count as local errors and not against a member's cap.
void DropBombCall(const char* method, const std::string& sender, const std::string& why) {
    DroppedCallLog::Log(std::string("Dropped remote call ") + method + " from " + sender + ": " + why);
}

// Bomb calls mean something only in the bomb mode, and each only in its own state (none: any).
bool AcceptsBombCall(const GameModeBase* mode, const char* method, const std::string& sender,
                     std::optional<GameStates> state) {
    // A missing mode is treated like a wrong one. A true result thus also tells the caller that
    // its mode pointer is not null, and the plant and defuse receivers rely on that when they move
    // the game state.
    if (!mode || mode->Type() != GameModeTypes::DEFUSE) {
        DropBombCall(method, sender, "the match is not in the bomb mode");
        return false;
    }
    // Also filters repeats: a second plant call that arrives once the state is BombPlanted no
    // longer finds Playing and is dropped.
    if (state && GameSettings::CurrentGameState() != *state) {
        DropBombCall(method, sender,
                     "not in game state " + std::to_string(static_cast<int32_t>(*state)) + " but " +
                         std::to_string(static_cast<int32_t>(GameSettings::CurrentGameState())));
        return false;
    }
    return true;
}

// A player without a match record is on no team, so the answer is false for him whichever team is
// asked about.
bool IsOnTeam(int32_t playerId, PlayerTeam team) {
    const PlayerStats* record = PlayerStatManager::Instance()->TryFind(playerId);
    return record && record->PlayerTeamValue() == team;
}

// One bad coordinate is enough to refuse the point. IsInBombSite would turn NaN away as well, as
// comparisons with NaN are false, but the log would then give the wrong reason.
bool IsFinitePoint(const glm::vec3& point) {
    return std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
}

// Inside one of the scene's bomb sites ("A" or "B").
bool IsInBombSite(const glm::vec3& point) {
    for (const char* tag : {"A", "B"}) {
        for (engine::GameObject* site : engine::World::Get().FindGameObjectsWithTag(tag)) {
            const auto* box = site->GetComponent<physics::BoxCollider>();
            // A tagged object without a box, or one that is switched off in the scene, is passed
            // over and the search goes on with the next.
            if (!box || !site->ActiveInHierarchy()) continue;
            // The point is taken into the site's own space, so a rotated or scaled site needs no
            // special case, and is then measured from the centre of the box. With a size of (4, 2,
            // 6) the halves are (2, 1, 3): an offset of (1.5, -1, 2) is inside, as the border
            // counts, and (2.1, 0, 0) is outside.
            const glm::vec3 local = site->GetTransform()->InverseTransformPoint(point) - box->Center();
            const glm::vec3 half = box->Size() * 0.5f;
            if (std::abs(local.x) <= half.x && std::abs(local.y) <= half.y && std::abs(local.z) <= half.z) return true;
        }
    }
    return false;
}

// No record also means not alive, so an unknown id fails this test instead of passing as a living
// player.
bool IsAlive(int32_t playerId) {
    const PlayerStats* record = PlayerStatManager::Instance()->TryFind(playerId);
    return record && !record->IsDead();
}

// A facade call the session answers: its argument check, and its answer, which runs only on
// arguments that passed the check.
struct FacadeCallRoute {
    std::string_view method;
    // Plain function pointers, so that the route table can be constexpr. An answer written as a
    // lambda converts to one only while it captures nothing.
    bool (*argumentsFit)(const std::vector<RpcArgument>& arguments);
    void (*answer)(const PlayerNetworkCall& call);
};

template <class... T, std::size_t... I>
bool ArgumentsAre(const std::vector<RpcArgument>& arguments, std::index_sequence<I...>) {
    // The count is compared first and stops the test when it differs, so no index past the end is
    // read. Types must match exactly without conversion: for <uint8_t, int32_t> the pair (int32_t,
    // int32_t) is refused, even if its first value would fit in a byte.
    return arguments.size() == sizeof...(T) && (std::holds_alternative<T>(arguments[I]) && ...);
}

// Exactly these types, in this order.
template <class... T>
bool ArgumentsAre(const std::vector<RpcArgument>& arguments) {
    // Supplies the positions 0, 1 and so on, one for each type, which the overload above uses to
    // pair types with arguments.
    return ArgumentsAre<T...>(arguments, std::index_sequence_for<T...>{});
}

// Finds the route by binary search in a static table sorted by method name. The returned pointer
// refers to that table, so it stays valid and must not be freed; an unknown name gives null.
const FacadeCallRoute* FindFacadeCallRoute(std::string_view method) {
    static constexpr FacadeCallRoute kRoutes[] = {
        {"RPC_BoughtWeapon", ArgumentsAre<uint8_t, int32_t>,
         [](const PlayerNetworkCall& call) {
             PlayerStatManager* manager = PlayerStatManager::Instance();
             PlayerStats* record = manager->TryFind(call.SenderID);
             // A sender without a match record has no inventory to change, and the call ends here
             // without a log line.
             if (!record) return;
             // std::get throws when the type differs. That cannot happen here because ReceiveCall
             // runs the route's argument check before the answer.
             const uint8_t weapon = std::get<uint8_t>(call.Arguments[0]);
             const int32_t instance = std::get<int32_t>(call.Arguments[1]);
             if (const auto why = WhyNotObtainable(CurrentGameMode(), weapon, instance, call.SenderID)) {
                 DroppedCallLog::Log(call.SenderID, "Dropped remote call RPC_BoughtWeapon from " +
                                                        PlayerText(call.SenderID) + ": " + *why);
                 return;
             }
             record->Inventory().BoughtWeapon(weapon, instance);
         }},
    };
    static_assert(std::ranges::is_sorted(kRoutes, {}, &FacadeCallRoute::method), "kept sorted for the lookup");
    const FacadeCallRoute* route = std::ranges::lower_bound(kRoutes, method, {}, &FacadeCallRoute::method);
    // lower_bound returns the first entry that is not less, which need not be the one asked for:
    // "RPC_Bomb" lands on "RPC_BoughtWeapon". Only an equal name counts as found.
    return route != std::end(kRoutes) && route->method == method ? route : nullptr;
}

}  // namespace

// --- Avatars and spawning ---

void GameNetworkManager::RequestSpawn() {
    // Without an adapter the request is dropped silently, as in the plain forwarders below, so
    // callers need no test for an offline scene.
    if (_networkHandler) _networkHandler->RequestSpawn();
}

engine::GameObject* GameNetworkManager::InstantiatePlayerInNetwork(const glm::vec3& position,
                                                                   const glm::quat& rotation) {
    return _networkHandler ? _networkHandler->InstantiatePlayerInNetwork(position, rotation) : nullptr;
}

void GameNetworkManager::SetPlayerNetworkSettings(engine::GameObject* target, int32_t viewID, int32_t playerId) {
    if (_networkHandler) _networkHandler->SetPlayerNetworkSettings(target, viewID, playerId);
}

void GameNetworkManager::DestroyInNetwork(engine::GameObject* target) {
    if (_networkHandler) _networkHandler->DestroyInNetwork(target);
}

void GameNetworkManager::TryRespawnLocalPlayer(const glm::vec3& position, const glm::quat& rotation) {
    PlayerNetwork* local = LocalPlayer();
    // With no avatar yet there is nothing to move, so one is requested at the spawn pose and the
    // call ends; the avatar arrives later with the announcement.
    if (!local) {
        InstantiatePlayerInNetwork(position, rotation);
        return;
    }
    local->GetTransform()->SetPosition(position);
    // Only the position is written to the avatar's transform here. The facing goes through the
    // mouse look, which keeps its own axes; an avatar without one is moved but not turned.
    if (FPSMouseLook* look = local->GetComponentInChildren<FPSMouseLook>(true)) look->ResetAxis(rotation);
    // An avatar that is inactive in the scene is still moved and turned, but the spawn operations
    // are left out for it.
    if (local->GetGameObject()->ActiveInHierarchy()) SpawnOperations(*local);
}

void GameNetworkManager::SpawnOperations(PlayerNetwork& /*local*/) {
    SpawnManager::Instance()->PlayerSpawnOperations(false);
}

// --- Messages ---

void GameNetworkManager::ChangeGameState(GameStates state) {
    if (_networkHandler) _networkHandler->ChangeGameState(state);
}

void GameNetworkManager::ForceTeamChange(int32_t playerID, PlayerTeam team) {
    if (_networkHandler) _networkHandler->ForceTeamChange(playerID, team);
}

void GameNetworkManager::ChangePlayerSight(int32_t playerId, bool activation, bool isFreeForAll) {
    if (_networkHandler) _networkHandler->ChangePlayerSight(playerId, activation, isFreeForAll);
}

void GameNetworkManager::PickupWeapon(int64_t weaponUniqueId) {
    if (_networkHandler) _networkHandler->PickupWeapon(weaponUniqueId);
}

void GameNetworkManager::RemoveDroppedWeapon(int64_t weaponUniqueId) {
    if (_networkHandler) _networkHandler->RemoveDroppedWeapon(weaponUniqueId);
}

void GameNetworkManager::BoughtWeapon(uint8_t weaponID, int32_t weaponInstanceId) {
    // The adapter has priority. The avatar-style handler further down is used only while no
    // adapter exists, so a purchase goes out by one way and not by both.
    if (_networkHandler) {
        _networkHandler->BoughtWeapon(weaponID, weaponInstanceId);
        return;
    }
    if (!m_handler) return;
    // The two values must stay a uint8_t and an int32_t in this order, because the route for
    // RPC_BoughtWeapon on the receiving side accepts exactly these types and drops anything else.
    m_handler->Send(PlayerNetworkCall{LocalPlayerID(), "RPC_BoughtWeapon", RpcTarget::Others,
                                      {weaponID, weaponInstanceId}});
}

void GameNetworkManager::SendChatMessage(const std::string& text, MessageTypes type) {
    // The type travels as a byte. The receiving side casts nothing for granted and shows only the
    // values All and Team.
    if (_networkHandler) _networkHandler->SendChatMessage(text, static_cast<uint8_t>(type));
}

void GameNetworkManager::DistributePing() {
    if (_networkHandler) _networkHandler->DistributePing();
}

void GameNetworkManager::ChangeRoomActivation(bool activation) {
    if (_networkHandler && IsMaster()) _networkHandler->ChangeRoomActivation(activation);
}

void GameNetworkManager::OnBombPlanted() {
    PlayerNetwork* local = LocalPlayer();
    // A plant needs both a local avatar, for the position, and the bomb side of the adapter. If
    // either is missing nothing is sent.
    if (!local || !_networkHandlerDefuse) return;
    engine::Log("on bomb planted");
    // The reported point lies one unit above the avatar's position, so (3, 0, 5) is sent as (3, 1,
    // 5). Receivers test this raised point against the site boxes, so a box has to reach that
    // height.
    _networkHandlerDefuse->OnBombPlanted(local->GetTransform()->Position() + glm::vec3(0.0f, 1.0f, 0.0f));
}

void GameNetworkManager::OnBombDefused() {
    if (_networkHandlerDefuse) _networkHandlerDefuse->OnBombDefused();
}

void GameNetworkManager::OnBombExploded() {
    if (_networkHandlerDefuse) _networkHandlerDefuse->OnBombExploded();
}

void GameNetworkManager::FreezeStart(float referenceFreezeTime) {
    if (_networkHandler) _networkHandler->FreezeStart(referenceFreezeTime);
}

void GameNetworkManager::SetBombOwner(int32_t playerId) {
    if (_networkHandlerDefuse) _networkHandlerDefuse->SetBombOwner(playerId);
}

void GameNetworkManager::DistributeDefuseInfo(int32_t playerID, bool bombPlanted,
                                              const std::vector<float>& defuseInfo) {
    if (_networkHandlerDefuse) _networkHandlerDefuse->DistributeDefuseInfo(playerID, bombPlanted, defuseInfo);
}

void GameNetworkManager::ReceivedBackendDataForNewPlayer(int32_t playerId) {
    if (_networkHandler) _networkHandler->ReceivedBackendDataForNewPlayer(playerId);
}

void GameNetworkManager::EndRound(PlayerTeam winner) {
    if (!IsMaster() || winner == PlayerTeam::None) return;
    // Runs the same DeclareRoundWinner step as Reciever_OnRoundEnd, but directly on this client.
    if (GameModeBase* mode = CurrentGameMode()) mode->DeclareRoundWinner(winner);
}

// --- Receivers ---

void GameNetworkManager::Receiver_InstantiatePlayerInNetwork(int32_t playerId, int32_t viewId,
                                                             const glm::vec3& position, const glm::quat& rotation) {
    // A member allocates only from its own range; below it are the scene's fixed views.
    if (!PlayerNetworkHandlerRealtime::IsViewOf(viewId, playerId)) {
        DroppedCallLog::Log(playerId, "Dropped remote call RPC_InstantiatePlayerInNetwork from player " +
                            std::to_string(playerId) + ": view " + std::to_string(viewId) + " is not in its range");
        return;
    }
    // The mode may not be running yet, or may have no spawn manager; both cases end in the same
    // log line. That line is written without a sender id, as the lack is on this client and should
    // not count against the member.
    GameModeBase* mode = CurrentGameMode();
    SpawnManagerBase* spawns = mode ? mode->SpawnManager().get() : nullptr;
    if (!spawns) {
        DroppedCallLog::Log("No spawn manager for the avatar of player " + std::to_string(playerId));
        return;
    }
    // This receiver builds no avatar itself. It hands the owner, view and pose to the mode's spawn
    // manager.
    spawns->AddPlayerSpawnBuffer(PlayerSpawnBuffer{playerId, viewId, position, rotation});
}

void GameNetworkManager::Reciever_OnRoundEnd(PlayerTeam winner) {
    // None is not a winner, so such a call ends no round. EndRound applies the same rule on the
    // master.
    if (winner == PlayerTeam::None) return;
    if (GameModeBase* mode = CurrentGameMode()) mode->DeclareRoundWinner(winner);
}

void GameNetworkManager::Receiver_RequestSpawnPoint(int32_t playerId) {
    SpawnManager* spawns = SpawnManager::Instance();
    PlayerStatManager* manager = PlayerStatManager::Instance();
    PlayerStats* record = manager->TryFind(playerId);
    const GameModeBase* mode = CurrentGameMode();
    // Stays null for a player without a match record, which leads to the same refusal as having no
    // free point.
    SpawnPoint* point = nullptr;
    if (record) {
        // The bomb mode chooses by the player's whole record, the other modes only by his team
        // value.
        point = mode && mode->Type() == GameModeTypes::DEFUSE ? spawns->GetTeamSpawnPoint(*record)
                                                              : spawns->GetSharedSpawnPoint(record->PlayerTeamValue());
    }
    if (!point || !point->PointTransform) {
        // Unanswered, the request is forgotten, so the member's next retry is heard.
        DroppedCallLog::Log("No spawn point for player " + std::to_string(playerId));
        if (m_adapter) m_adapter->EndSpawnRequest(playerId);
        return;
    }
    const glm::vec3 position = point->PointTransform->Position();
    const glm::quat rotation = point->PointTransform->Rotation();
    // This client's copy of the avatar is placed before the answer goes out. On a first spawn
    // there is no avatar yet, and the answer is sent all the same.
    if (PlayerNetwork* avatar = FindPlayerByActorID(playerId)) {
        avatar->GetTransform()->SetPosition(position);
        avatar->GetTransform()->SetRotation(rotation);
    }
    // Only the id of the point is sent. Each receiver looks the point up in its own scene, so the
    // ids have to agree on all clients.
    if (_networkHandler) _networkHandler->ResultSpawn(playerId, point->ID);
}

void GameNetworkManager::Receiver_ResultSpawnPoint(int32_t playerId, uint8_t spawnPointId) {
    SpawnManager* spawns = SpawnManager::Instance();
    SpawnPoint* point = spawns->GetSpawnPointByID(spawnPointId);
    // An id that has no point in this scene is ignored, and nobody is moved.
    if (!point) return;
    // Every member blocks the point for a second, so a master that takes over mid-spawn does not
    // hand it out again at once.
    engine::Transform* transform = point->GetTransform();
    if (!transform) return;
    // Only the player the answer is meant for moves himself. For the others this client just lets
    // that avatar's next respawn call through.
    if (playerId != LocalPlayerID()) {
        // That member's respawn call is taken once the master placed him.
        if (PlayerNetwork* avatar = FindPlayerByActorID(playerId)) avatar->AllowNextRespawn();
        return;
    }
    TryRespawnLocalPlayer(transform->Position(), transform->Rotation());
}

void GameNetworkManager::Receiver_PickupWeapon(int64_t uniqueWeaponId, int32_t obtainerId) {
    // Pick-ups that arrive before PlayerJoinedRoom has run are ignored without a log line, as they
    // are normal while this client is still joining.
    if (!_isDataUpdated) return;
    PickupDropManager* drops = PickupDropManager::Instance();
    // Logs under the picker's id, so his reasons count against his own cap. It returns nothing,
    // which lets the tests below log and leave in a single return statement.
    const auto drop = [&](const std::string& why) {
        DroppedCallLog::Log(obtainerId, "Dropped remote call RPC_PickupWeapon from " + PlayerText(obtainerId) + ": " + why);
    };
    const PlayerStats* picker = PlayerStatManager::Instance()->TryFind(obtainerId);
    // Tested before the weapon is looked up, so a dead or unknown player is refused whether or not
    // the weapon still lies there.
    if (!picker || picker->IsDead()) return drop("the picker is not a living player");
    // An unlisted weapon was taken already (or never lay here): the pick-up finds nothing.
    if (const DroppedWeapon* dropped = drops->GetDroppedWeapon(uniqueWeaponId)) {
        const auto where = AllTransformList.find(obtainerId);
        // The entry can exist while its transform is already gone, so both are tested before the
        // distance is taken.
        if (where == AllTransformList.end() || !where->second) return drop("the picker has no avatar here");
        // Measured between positions as this client sees them. A picker exactly at the reach is
        // accepted: with a reach of 2.5, a distance of 2.5 passes and 2.6 is dropped.
        if (glm::distance(where->second->Position(), dropped->GetTransform()->Position()) > drops->PickupReach(*dropped))
            return drop("the picker is out of reach of the weapon");
        if (dropped->PlayerWeaponData->WeaponId() == kBombWeaponId && picker->PlayerTeamValue() != PlayerTeam::RedTeam)
            return drop("only a Red player takes the bomb");
    }
    drops->PickupItem(uniqueWeaponId, obtainerId);
}

void GameNetworkManager::Receiver_RemoveDroppedWeapon(int64_t weaponUniqueId) {
    if (!_isDataUpdated) return;
    PickupDropManager::Instance()->RemoveItem(weaponUniqueId);
}

void GameNetworkManager::Receiver_BoughtWeapon(uint8_t weaponId, int32_t weaponInstanceId, int32_t obtainerId) {
    if (!_isDataUpdated) return;
    PlayerStatManager* manager = PlayerStatManager::Instance();
    PlayerStats* record = manager->TryFind(obtainerId);
    // The buyer needs a match record and a place in the room's member list. A record alone is not
    // enough, since it may belong to someone who is not in the room.
    if (!record || !IsNetworkPlayerExist(obtainerId)) return;
    // The same test as for the purchase route of the avatar-style handler, so a weapon refused on
    // one way in is refused on the other too. A new rule belongs in WhyNotObtainable and not here.
    if (const auto why = WhyNotObtainable(CurrentGameMode(), weaponId, weaponInstanceId, obtainerId)) {
        DroppedCallLog::Log(obtainerId, "Dropped remote call RPC_BoughtWeapon from " + PlayerText(obtainerId) + ": " + *why);
        return;
    }
    record->Inventory().BoughtWeapon(weaponId, weaponInstanceId);
}

void GameNetworkManager::Receiver_ChangeGameState(GameStates targetGameState) {
    if (!_isDataUpdated) return;
    if (GameModeBase* mode = CurrentGameMode()) mode->ApplyGameStateChanges(targetGameState);
}

// A chat line is another client's text: only the two audiences, no markup (in the text or in the
// sender's published name), no longer than the input line allows.
void GameNetworkManager::Receiver_SendChatMessage(const std::string& text, int32_t id, MessageTypes messageType) {
    constexpr int32_t kChatCharacterLimit = 300;
    if (messageType != MessageTypes::All && messageType != MessageTypes::Team) {
        DroppedCallLog::Log(id, "Dropped remote call RPC_SendChatMessage from " + PlayerText(id) + ": message type " +
                                    std::to_string(static_cast<int32_t>(messageType)) + " is neither All nor Team");
        return;
    }
    PlayerStatManager* manager = PlayerStatManager::Instance();
    const PlayerStats* record = manager->TryFind(id);
    // A sender without a match record is still heard, with team None and an empty name.
    const PlayerTeam team = record ? record->PlayerTeamValue() : PlayerTeam::None;
    // The angle brackets are dealt with before the cut, so the limit applies to the text as it
    // will be shown.
    auto [message, cut] = GameLogManagerSettings::FirstCharacters(GameLogManagerSettings::WithoutAngleBrackets(text),
                                                                  kChatCharacterLimit);
    // A text that is too long is shortened and still delivered. One of 301 characters appears with
    // its first 300, and the log notes the cut.
    if (cut) DroppedCallLog::Log(id, "Cut remote call RPC_SendChatMessage from " + PlayerText(id) + ": text longer than " +
                                         std::to_string(kChatCharacterLimit) + " characters");
    const std::string name = record ? GameLogManagerSettings::WithoutAngleBrackets(record->Name) : std::string();
    EventManager::Send(EventChatMessageSend::Create(MessageInfo(team, name, std::move(message)), messageType));
}

void GameNetworkManager::Receiver_ChangeSight(int32_t playerId, bool activation, int32_t senderId) {
    if (!_isDataUpdated) return;
    PlayerStatManager* manager = PlayerStatManager::Instance();
    const PlayerStats* seen = manager->TryFind(playerId);
    if (!seen) return;
    const GameModeBase* mode = CurrentGameMode();
    // A missing mode counts as not free-for-all, so the team rule below applies then.
    const bool freeForAll = mode && mode->Type() == GameModeTypes::FFA;
    // In team modes a sighting of someone on the local player's own team is ignored. In
    // free-for-all the team value says nothing about who is an opponent, so the comparison is
    // skipped and each seen player goes on to the sender test.
    if (!freeForAll && static_cast<int32_t>(seen->PlayerTeamValue()) == LocalPlayerTeam()) return;
    // Only a player of this match counts as a witness.
    if (!manager->TryFind(senderId)) {
        DroppedCallLog::Log(senderId, "Dropped remote call RPC_ChangeSight from " + PlayerText(senderId) +
                                          ": the sender has no match record");
        return;
    }
    MinimapManager::Instance()->ChangePlayerSight(playerId, activation, senderId);
}

void GameNetworkManager::Receiver_OnBombPlanted(int32_t playerID, const glm::vec3& position) {
    GameModeBase* mode = CurrentGameMode();
    // The mode and state come first, so the tests below deal only with calls that could mean
    // something now, and mode is known to be set when the state is moved at the end.
    if (!AcceptsBombCall(mode, "RPC_OnBombPlanted", PlayerText(playerID), GameStates::Playing)) return;
    // Only the carrier, on Red, plants; and only at a place in the world.
    if (playerID != GameSettings::C4_Owner() || !IsOnTeam(playerID, PlayerTeam::RedTeam)) {
        return DropBombCall("RPC_OnBombPlanted", PlayerText(playerID), "the sender is not the bomb carrier on Red");
    }
    if (!IsAlive(playerID)) return DropBombCall("RPC_OnBombPlanted", PlayerText(playerID), "the carrier is not alive");
    if (!IsFinitePoint(position)) {
        return DropBombCall("RPC_OnBombPlanted", PlayerText(playerID), "the plant point is not finite");
    }
    // Tested after the finite check, as the site test does arithmetic on the point and would
    // report a NaN merely as lying outside.
    if (!IsInBombSite(position)) {
        return DropBombCall("RPC_OnBombPlanted", PlayerText(playerID), "the plant point is not in a bomb site");
    }
    // Stored before the state moves, so code that runs on entering BombPlanted already finds the
    // new point.
    DefuseGameMode::C4_PlantPoint() = position;
    mode->MoveToGameState(GameStates::BombPlanted, 0.1f, false);
}

void GameNetworkManager::Receiver_OnBombDefused(int32_t playerID) {
    GameModeBase* mode = CurrentGameMode();
    // Requires BombPlanted, so a defuse call is dropped when no bomb is down, and also when it
    // arrives after the state has gone on to BombDefused.
    if (!AcceptsBombCall(mode, "RPC_OnBombDefused", PlayerText(playerID), GameStates::BombPlanted)) return;
    if (!IsOnTeam(playerID, PlayerTeam::BlueTeam)) {
        return DropBombCall("RPC_OnBombDefused", PlayerText(playerID), "the defuser is not on Blue");
    }
    if (!IsAlive(playerID)) return DropBombCall("RPC_OnBombDefused", PlayerText(playerID), "the defuser is not alive");
    // Only from beside the planted bomb, as this client sees the defuser.
    const auto* defuse = dynamic_cast<const DefuseGameMode*>(mode);
    // A missing bomb object is not an error of its own. It leaves the trigger null too, and the
    // call ends in the refusal below.
    engine::GameObject* bomb = defuse ? defuse->PlantedBomb() : nullptr;
    const auto* trigger = bomb ? bomb->GetComponent<physics::SphereCollider>() : nullptr;
    const auto where = AllTransformList.find(playerID);
    // The order matters: a trigger that is set proves that the bomb is set, and the map entry is
    // tested before it is read. The reach is the trigger's radius plus the tolerance, with the
    // limit itself included; with a radius of 1.5 and a tolerance of 0.5, a distance of 2.0 passes
    // and 2.1 is refused.
    if (!trigger || where == AllTransformList.end() || !where->second ||
        glm::distance(where->second->Position(), bomb->GetTransform()->Position()) >
            trigger->Radius() + DefuseGameMode::kDefuseReachTolerance) {
        return DropBombCall("RPC_OnBombDefused", PlayerText(playerID), "the defuser is not at the planted bomb");
    }
    // Recorded before the state moves, so code that runs on entering BombDefused can already tell
    // who did it.
    DefuseGameMode::C4_DefuserPlayerId() = playerID;
    mode->MoveToGameState(GameStates::BombDefused, 0.0f, false);
}

void GameNetworkManager::Receiver_OnBombExploded() {
    // The callback brings no sender id, so the log can name only "the master". Asking for
    // BombPlanted means an explosion that arrives after a defuse is dropped.
    if (!AcceptsBombCall(CurrentGameMode(), "RPC_OnBombExploded", "the master", GameStates::BombPlanted)) return;
    // Only raises the bus message; this receiver does not move the game state itself.
    EventManager::Send(EventBombExploded::Create());
}

void GameNetworkManager::Receiver_SetBombOwner(int32_t playerId) {
    // No state is asked for, so the carrier can be named at any point of a match in the bomb mode.
    if (!AcceptsBombCall(CurrentGameMode(), "RPC_SetBombOwner", "the master", std::nullopt)) return;
    // Each client records the carrier, as the plant and purchase tests compare against it. It is
    // set before the bomb goes into the inventory, so the owner is already right when that
    // happens.
    GameSettings::SetC4_Owner(playerId);
    if (playerId != LocalPlayerID()) return;
    PlayerStatManager* manager = PlayerStatManager::Instance();
    if (PlayerStats* local = manager->TryFind(playerId)) {
        // The bomb goes straight into the local inventory. The instance id -1 would fail the range
        // test in WhyNotObtainable, which judges calls from other members and is not used for this
        // step.
        local->Inventory().BoughtWeapon(kBombWeaponId, -1);
    }
}

// --- The avatar-style handler ---

void GameNetworkManager::SetHandler(std::shared_ptr<IPlayerNetworkHandler> handler) {
    // Null is accepted and removes the handler; without an adapter BoughtWeapon then sends
    // nothing.
    m_handler = std::move(handler);
    if (m_handler) {
        // Captures no session and looks up the live one for each call, so a handler that outlives
        // this object does not reach into it. With no live session the call is ignored.
        m_handler->SetReceiver([](const PlayerNetworkCall& call) {
            if (GameNetworkManager* session = GameNetworkManager::TryInstance()) session->ReceiveCall(call);
        });
    }
}

void GameNetworkManager::ReceiveCall(const PlayerNetworkCall& call) {
    // A call passes three steps: its name must have a route, its arguments must fit, and only then
    // does the answer run. The first two log under the sender's id when they fail.
    const FacadeCallRoute* route = FindFacadeCallRoute(call.Method);
    if (!route) {
        DroppedCallLog::Log(call.SenderID, "Dropped unknown remote call " + call.Method + " from player " +
                            std::to_string(call.SenderID));
        return;
    }
    // Must stay ahead of the answer, which reads the arguments by position and type without
    // testing them again.
    if (!route->argumentsFit(call.Arguments)) {
        DroppedCallLog::Log(call.SenderID, "Dropped remote call " + call.Method + " from player " +
                                                std::to_string(call.SenderID) + ": unexpected arguments");
        return;
    }
    route->answer(call);
}
