#include "network/PlayerNetwork.h"

#include <algorithm>
#include <string>
#include <utility>

#include "backend/OwnerProfile.h"
#include "backend/PlayerInventoryHelper.h"
#include "backend/PlayerWeaponData.h"
#include "backend/WeaponWireRecord.h"
#include "combat/AimAssistTarget.h"
#include "combat/CharacterProps.h"
#include "combat/DamageManager.h"
#include "combat/FPSController.h"
#include "combat/FPSMouseLook.h"
#include "combat/LocalInventoryManager.h"
#include "combat/PlayerNetworkSettings.h"
#include "combat/PlayerShooter.h"
#include "combat/PlayerSoundManager.h"
#include "combat/ShotCameraShake.h"
#include "combat/SoldierAnimator.h"
#include "combat/TPWeaponViewManager.h"
#include "combat/WeaponData.h"
#include "combat/WeaponRosterLoader.h"
#include "core/EventManager.h"
#include "core/GameSettings.h"
#include "core/events/EventAimChange.h"
#include "core/events/EventIlvulnerability.h"
#include "core/events/EventPlayerDestroyed.h"
#include "core/events/EventPlayerSpawn.h"
#include "hud/CrossHair.h"
#include "hud/MinimapManager.h"
#include "hud/RoomUI.h"
#include "match/CharacterPoolingManager.h"
#include "match/EventPlayerKilled.h"
#include "match/GameModeSettings.h"
#include "match/InGameController.h"
#include "match/PlayerStatManager.h"
#include "match/RoomController.h"
#include "match/SpawnManager.h"
#include "match/SpawnManagerBase.h"
#include "match/WeaponObtainer.h"
#include "network/DroppedCallLog.h"
#include "network/GameNetworkManager.h"
#include "network/PlayerNetworkHandlerRealtime.h"
#include "platform/engine/Assets.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/media/MeshRenderer.h"
#include "platform/physics/CharacterController.h"
#include "platform/services/CameraShake.h"

using PlayerService::Data::PlayerWeaponData;

namespace {

constexpr uint8_t kHeadBodyPart = 3;
const glm::vec3 kOutOfSight(0.0f, -1000.0f, 0.0f);

template <class T>
const T* ArgumentAt(const PlayerNetworkCall& call, size_t index) {
    return index < call.Arguments.size() ? std::get_if<T>(&call.Arguments[index]) : nullptr;
}

void Drop(const PlayerNetworkCall& call, const std::string& why) {
    DroppedCallLog::Log("Dropped remote call " + call.Method + " from player " + std::to_string(call.SenderID) + ": " +
                        why);
}

void LogMalformed(const PlayerNetworkCall& call) { Drop(call, "unexpected arguments"); }

bool IsFreeForAll() {
    return Settings<GameModeSettings>::IsLoaded() &&
           GameModeSettings::Instance().SelectedGameModeType() == GameModeTypes::FFA;
}

// At or below it the health text turns red.
constexpr int16_t kLowHealth = 25;

RoomUI* MatchScreen() {
    RoomController* room = RoomController::TryInstance();
    return room ? room->ru.Get() : nullptr;
}

bool IsBotMode() {
    return Settings<GameModeSettings>::IsLoaded() &&
           GameModeSettings::Instance().SelectedGameModeType() == GameModeTypes::AI;
}

void SetEnabledIfPresent(engine::Component* component, bool enabled) {
    if (component) component->SetEnabled(enabled);
}

bool RoundIsOver() {
    const GameStates state = GameSettings::CurrentGameState();
    return state == GameStates::RoundEnd || state == GameStates::GameEnd;
}

DamageManager* CurrentDamageRules() {
    InGameController* controller = InGameController::TryInstance();
    GameModeBase* mode = controller ? controller->CurrentGameMode() : nullptr;
    return mode ? mode->DamageManager().get() : nullptr;
}

float CurrentShieldTime() {
    InGameController* controller = InGameController::TryInstance();
    GameModeBase* mode = controller ? controller->CurrentGameMode() : nullptr;
    return mode ? mode->InvulnerabilityTime() : 0.0f;
}

std::vector<uint8_t> WeaponBytes(const std::shared_ptr<PlayerWeaponData>& weapon) {
    const auto bytes = PlayerWeaponData::Serialize(weapon);
    return bytes ? std::vector<uint8_t>(bytes->begin(), bytes->end()) : std::vector<uint8_t>{};
}

RpcArgument WeaponArgument(int64_t weaponUniqueId) {
    if (weaponUniqueId == DamageManager::kNoWeaponUniqueId) return std::monostate{};
    std::vector<uint8_t> bytes = WeaponBytes(PlayerWeaponData::Find(weaponUniqueId));
    if (bytes.empty()) return std::monostate{};
    return bytes;
}

// The instance registered under the unique id a received weapon record names, when the record
// matches it (weapon id and level) and the shooter owns or wields it. Only the registry is
// trusted: the record's own owner, wielder and ammunition are the sender's word. The registry is
// the same on every client, so every client gives the same answer.
std::shared_ptr<PlayerWeaponData> RegisteredWeaponOf(const std::vector<uint8_t>& bytes, int32_t shooterId,
                                                     std::string& why) {
    const auto record = WeaponWireRecord::Decode(bytes);
    if (bytes.size() != WeaponWireRecord::kSize || !record) {
        why = "a weapon record of " + std::to_string(bytes.size()) + " bytes";
        return nullptr;
    }
    const int64_t uniqueId =
        PlayerService::Helper::PlayerInventoryHelper::CalculateUniqueId(record->OwnerId, record->InstanceId, record->WeaponId);
    std::shared_ptr<PlayerWeaponData> registered = PlayerWeaponData::Find(uniqueId);
    if (!registered) {
        why = "no weapon is registered under unique id " + std::to_string(uniqueId);
        return nullptr;
    }
    if (registered->WeaponId() != record->WeaponId || registered->Level() != record->Level) {
        why = "the weapon record does not match the instance registered under unique id " + std::to_string(uniqueId);
        return nullptr;
    }
    const bool owned = registered->OwnerProfile() && registered->OwnerProfile()->PlayerId == shooterId;
    if (!owned && registered->WielderId() != shooterId) {
        why = "weapon " + std::to_string(uniqueId) + " is neither owned nor wielded by player " +
              std::to_string(shooterId);
        return nullptr;
    }
    return registered;
}

}  // namespace

void PlayerNetwork::Awake() {
    if (!m_handler) {
        if (auto* adapter = GetGameObject()->GetComponent<PlayerNetworkHandlerRealtime>()) {
            // The sibling adapter is no one's to own: an empty owner.
            SetHandler(std::shared_ptr<IPlayerNetworkHandler>(std::shared_ptr<void>(), adapter));
        }
    }
    // The avatar settings of the running mode, which the sounds route and draw by too.
    if (!m_settings) {
        InGameController* controller = InGameController::TryInstance();
        const GameModeBase* mode = controller ? controller->CurrentGameMode() : nullptr;
        if (mode && mode->PlayerNetworkSettings()) m_settings = mode->PlayerNetworkSettings();
    }
    if (::PlayerSoundManager* sounds = PlayerSoundManager(); sounds && !sounds->_settings && m_settings) {
        sounds->_settings = m_settings;
    }
}

void PlayerNetwork::OnEnable() { GameNetworkManager::Instance().RegisterPlayer(this); }

void PlayerNetwork::OnDisable() {
    GameNetworkManager* session = GameNetworkManager::TryInstance();
    if (session) session->RemovePlayerFromList(this);
    // The marker goes with the avatar, record or not: a parked avatar shows nowhere.
    DestroyMinimapObject();
    // A pooled avatar is parked: its player's avatar is gone.
    PlayerStatManager* manager = PlayerStatManager::TryInstance();
    if (const PlayerStats* record = manager ? manager->TryFind(m_playerID) : nullptr) {
        EventManager::Send(EventPlayerDestroyed::Create(PlayerDestroyData(m_playerID, record->PlayerTeamValue())));
        // The crosshair reads the session; none is made while the scene goes away.
        if (m_isMine && session) {
            if (CrossHair* crossHair = CrossHair::TryInstance()) crossHair->ChangeCrossHairActivation(false);
        }
    }
    // Bots keep no target lists yet, so there is nothing to leave.
}

void PlayerNetwork::OnDestroy() {
    if (m_handler) m_handler->SetReceiver(nullptr);
    // TryInstance: a session is never made while the scene is going away.
    if (GameNetworkManager* session = GameNetworkManager::TryInstance()) session->RemovePlayerFromList(this);
}

void PlayerNetwork::Init(int32_t playerID, bool isMine) {
    m_playerID = playerID;
    m_isMine = isMine;
    if (m_handler) m_handler->SetIsMine(isMine);
    m_characterInstantiated = false;
    InitPlayerStats();
    SetEnabledIfPresent(WeaponObtainer(), isMine);
    InitLocalComponents();
    AssignTransform();
    if (::PlayerSoundManager* sounds = PlayerSoundManager()) sounds->SetIsLocal(isMine);
    if (isMine) {
        if (SpawnManager* spawns = SpawnManager::TryInstance()) spawns->PlayerSpawnOperations(true);
        if (LocalInventoryManager* inventory = LocalInventoryManager::TryInstance())
            inventory->SwitchWeaponTo(SlotTypes::Primary);
    }
    m_smoothAimPos = glm::vec3(0.0f);
    TryInstantiateCharacter();
    Receiver_PlayerRespawn();
    UpdatePlayerTag();
}

void PlayerNetwork::InitPlayerStats() {
    m_stats = nullptr;
    PlayerStatManager* manager = PlayerStatManager::TryInstance();
    PlayerStats* record = manager ? manager->Find(m_playerID) : nullptr;
    if (!record) return;
    if (m_isMine) manager->SetLocalPlayerStats(record);
    GetGameObject()->SetName(PlayerName());
}

void PlayerNetwork::InitLocalComponents() {
    if (m_isMine) return;
    if (engine::GameObject* view = m_firstPersonView.Get()) view->SetActive(false);
    SetEnabledIfPresent(LocalMouseLook(), false);
    SetEnabledIfPresent(GetFPSController(), false);
}

void PlayerNetwork::AssignTransform() {
    // The session's registry of player transforms: spawn distances, the killcam and hit markers
    // find this player through it. A pooled object bound again replaces the older entry.
    GameNetworkManager::Instance().AllTransformList[m_playerID] = engine::Ref<engine::Transform>(GetTransform());
}

CharacterPoolingManager* PlayerNetwork::CurrentPool() {
    InGameController* controller = InGameController::TryInstance();
    GameModeBase* mode = controller ? controller->CurrentGameMode() : nullptr;
    SpawnManagerBase* spawns = mode ? mode->SpawnManager().get() : nullptr;
    CharacterPoolingManager* pool = spawns ? spawns->CharacterPoolingManager.get() : nullptr;
    // A pool with neither templates nor models can dress nobody.
    if (!pool || (pool->_teamCharacters.empty() && pool->CharacterPool.empty())) return nullptr;
    return pool;
}

void PlayerNetwork::TryInstantiateCharacter() {
    if (m_characterInstantiated) return;
    m_characterInstantiated = true;
    UpdatePlayerTag();
    PlayerStats* record = Stats();
    const PlayerTeam team = record ? record->PlayerTeamValue() : PlayerTeam::None;
    if (CharacterPoolingManager* pool = CurrentPool()) {
        // A copy made for no team is nobody else's: it goes before another is taken.
        if (m_characterUntracked) {
            if (engine::GameObject* old = Character()) engine::Destroy(old);
        }
        m_character = nullptr;
        m_characterUntracked = false;
        if (engine::GameObject* model = pool->GetCharacterFromPool(m_playerID, team)) AttachCharacter(model, team);
    }
    if (engine::GameObject* tag = PlayerTag()) {
        if (auto* renderer = tag->GetComponent<media::MeshRenderer>()) {
            renderer->SetSharedMaterial(team == PlayerTeam::BlueTeam ? Settings()->PlayerTagMaterialBlueTeam
                                                                      : Settings()->PlayerTagMaterialRedTeam);
        }
    }
    m_receivedMovementState = 0;

    ::CharacterProps* props = CharacterProps();
    if (props) props->InitPlayerNetwork(this);
    if (::AimAssistTarget* target = AimAssistTarget()) target->PlayerID = m_playerID;
    ::SoldierAnimator* animator = SoldierAnimator();
    ::TPWeaponViewManager* weapons = TPWeaponViewManager();
    if (weapons) {
        weapons->InitPlayerStats(record);
        SetWeaponPose();
    }
    engine::GameObject* model = Character();
    if (model && !m_isMine) {
        // A model last worn by a local player in a bot match comes back with its weapons off.
        if (props && props->thirdPersonWeapons) props->thirdPersonWeapons->SetActive(true);
    } else if (model) {
        // Bots must see and hit the local player's body; nobody else needs it.
        if (GameSettings::IsAIMode()) {
            if (animator) animator->ChangeSkinnedMeshActivation(false);
            if (props && props->thirdPersonWeapons) props->thirdPersonWeapons->SetActive(false);
        } else {
            model->SetActive(false);
        }
    }
    if (animator) {
        const FPSController* movement = GetFPSController();
        engine::Transform* camera = movement && movement->PlayerMainCameraTransform ? movement->PlayerMainCameraTransform.Get()
                                                                                   : m_mainCamera.Get();
        animator->Setup(camera, m_playerID);
    }
    DestroyMinimapObject();
    if (MinimapManager* minimap = MinimapManager::TryInstance()) {
        m_minimapObject = minimap->CreateMinimapPlayer(
            PlayerName(), m_isMine ? MinimapObjectType::LocalPlayer : MinimapObjectType::RemotePlayer, GetTransform(),
            m_playerID);
    }
    if (!m_isMine && weapons) {
        const auto equipped = record ? record->Inventory().EquippedWeapon() : nullptr;
        uint8_t weaponId = kNoEquippedWeaponId;
        if (equipped) {
            weaponId = equipped->WeaponId();
        } else {
            engine::LogError("Error. Equipped weapon is null while instantiating character");
        }
        weapons->SwitchWeapon(weaponId, false);
        SetWeaponPose();
        m_lastWeaponID = weaponId;
    }
}

void PlayerNetwork::AttachCharacter(engine::GameObject* model, PlayerTeam team) {
    m_character = model;
    m_characterUntracked = team != PlayerTeam::BlueTeam && team != PlayerTeam::RedTeam;
    engine::Transform* transform = model->GetTransform();
    transform->SetParent(GetTransform(), false);
    transform->SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    transform->SetLocalPosition(glm::vec3(0.0f, kCharacterOffsetY, 0.0f));
    // Its parts, not those of a model this object wore before.
    m_soldierAnimator = model->GetComponentInChildren<::SoldierAnimator>(true);
    m_characterProps = model->GetComponentInChildren<::CharacterProps>(true);
    m_aimAssistTarget = model->GetComponentInChildren<::AimAssistTarget>(true);
    ::CharacterProps* props = m_characterProps.Get();
    engine::GameObject* holder = props ? props->thirdPersonWeapons.Get() : nullptr;
    m_tpWeaponViewManager = holder ? holder->GetComponent<::TPWeaponViewManager>() : nullptr;
    if (!m_tpWeaponViewManager) m_tpWeaponViewManager = model->GetComponentInChildren<::TPWeaponViewManager>(true);
}

engine::GameObject* PlayerNetwork::Character() const {
    engine::GameObject* model = m_character.Get();
    return model && model->GetTransform()->Parent() == GetTransform() ? model : nullptr;
}

void PlayerNetwork::ForgetDetachedCharacter() {
    if (!m_character || Character()) return;
    m_character = nullptr;
    m_characterUntracked = false;
    m_soldierAnimator = nullptr;
    m_tpWeaponViewManager = nullptr;
    m_characterProps = nullptr;
    m_aimAssistTarget = nullptr;
}

engine::GameObject* PlayerNetwork::PartsRoot() const {
    engine::GameObject* model = Character();
    return model ? model : GetGameObject();
}

void PlayerNetwork::SetWeaponPose() {
    ::SoldierAnimator* animator = SoldierAnimator();
    ::TPWeaponViewManager* weapons = TPWeaponViewManager();
    if (!animator || !weapons) return;
    const std::shared_ptr<WeaponData>* data = weapons->CurrentWeaponData();
    if (data && *data) animator->ChangeWeapon((*data)->SlotType(), weapons->CurrentIKHolder());
}

void PlayerNetwork::DestroyMinimapObject() {
    if (MinimapPlayer* marker = m_minimapObject.Get()) engine::Destroy(marker->GetGameObject());
    m_minimapObject = nullptr;
}

void PlayerNetwork::SetFirstPersonView(engine::GameObject* value) { m_firstPersonView = value; }

FPSMouseLook* PlayerNetwork::LocalMouseLook() const { return GetGameObject()->GetComponent<FPSMouseLook>(); }

::PlayerShooter* PlayerNetwork::PlayerShooter() const { return GetGameObject()->GetComponent<::PlayerShooter>(); }

::PlayerSoundManager* PlayerNetwork::PlayerSoundManager() const {
    if (!m_playerSoundManager) m_playerSoundManager = GetGameObject()->GetComponent<::PlayerSoundManager>();
    return m_playerSoundManager.Get();
}

::WeaponObtainer* PlayerNetwork::WeaponObtainer() const { return GetGameObject()->GetComponent<::WeaponObtainer>(); }

void PlayerNetwork::RoundEndHide() {
    if (!m_isMine) {
        if (engine::GameObject* tag = PlayerTag()) tag->SetActive(false);
        return;
    }
    HideLocalView();
    SetEnabledIfPresent(GetFPSController(), false);
}

void PlayerNetwork::HideLocalView() {
    LocalInventoryManager* inventory = LocalInventoryManager::TryInstance();
    EventManager::Send(EventAimChange::Create(inventory && inventory->IsAiming));
    if (engine::GameObject* view = m_firstPersonView.Get()) view->SetActive(false);
    SetEnabledIfPresent(LocalMouseLook(), false);
    if (CrossHair* crossHair = CrossHair::TryInstance()) crossHair->ChangeCrossHairActivation(false);
    if (inventory) inventory->IsAiming = false;
}

void PlayerNetwork::ChangePlayerComponentsActivity(bool firstPersonView, bool characterController) {
    if (engine::GameObject* view = m_firstPersonView.Get()) view->SetActive(firstPersonView);
    SetEnabledIfPresent(GetGameObject()->GetComponent<physics::CharacterController>(), characterController);
    SetEnabledIfPresent(GetFPSController(), characterController);
}

engine::GameObject* PlayerNetwork::PlayerTag() const {
    if (!m_playerTag) {
        engine::Transform* tag = GetTransform()->Find("PlayerTag");
        m_playerTag = tag ? tag->GetGameObject() : nullptr;
    }
    return m_playerTag.Get();
}

void PlayerNetwork::UpdatePlayerTag() {
    if (engine::GameObject* tag = PlayerTag()) tag->SetActive(!m_isMine && !IsEnemyToLocalPlayer());
}

void PlayerNetwork::LocalPlayerChangeTeam(int32_t team) {
    engine::GameObject* tag = PlayerTag();
    const PlayerStats* record = Stats();
    if (!tag || !record) return;
    tag->SetActive(!m_isMine && static_cast<int32_t>(record->PlayerTeamValue()) == team && !IsFreeForAll());
}

PlayerStats* PlayerNetwork::Stats() {
    if (m_stats) return m_stats.get();
    PlayerStatManager* manager = PlayerStatManager::TryInstance();
    return manager ? manager->Find(m_playerID) : nullptr;
}

std::string PlayerNetwork::PlayerName() {
    const PlayerStats* record = Stats();
    return record ? record->Name : "Player";
}

int32_t PlayerNetwork::Team() {
    const PlayerStats* record = Stats();
    if (!record) {
        engine::Log("player stas is null");
        return 0;
    }
    return static_cast<int32_t>(record->PlayerTeamValue());
}

bool PlayerNetwork::IsEnemyToLocalPlayer() {
    return IsFreeForAll() || Team() != GameNetworkManager::Instance().LocalPlayerTeam();
}

TPWeaponViewManager* PlayerNetwork::TPWeaponViewManager() {
    ForgetDetachedCharacter();
    if (!m_tpWeaponViewManager) {
        m_tpWeaponViewManager = PartsRoot()->GetComponentInChildren<::TPWeaponViewManager>(m_character.Get() != nullptr);
    }
    return m_tpWeaponViewManager.Get();
}

void PlayerNetwork::SetTPWeaponViewManager(::TPWeaponViewManager* value) { m_tpWeaponViewManager = value; }

::SoldierAnimator* PlayerNetwork::SoldierAnimator() {
    ForgetDetachedCharacter();
    if (!m_soldierAnimator) {
        m_soldierAnimator = PartsRoot()->GetComponentInChildren<::SoldierAnimator>(m_character.Get() != nullptr);
    }
    return m_soldierAnimator.Get();
}

void PlayerNetwork::SetSoldierAnimator(::SoldierAnimator* value) { m_soldierAnimator = value; }

::CharacterProps* PlayerNetwork::CharacterProps() {
    ForgetDetachedCharacter();
    if (m_character) return m_characterProps.Get();
    return GetGameObject()->GetComponentInChildren<::CharacterProps>(true);
}

::AimAssistTarget* PlayerNetwork::AimAssistTarget() {
    ForgetDetachedCharacter();
    if (m_character) return m_aimAssistTarget.Get();
    return GetGameObject()->GetComponentInChildren<::AimAssistTarget>(true);
}

const std::shared_ptr<PlayerNetworkSettings>& PlayerNetwork::Settings() {
    if (!m_settings) m_settings = std::make_shared<PlayerNetworkSettings>();
    return m_settings;
}

glm::vec3 PlayerNetwork::AimPosition() const {
    return m_handler ? m_handler->ReceivedAimRotation() : glm::vec3(0.0f);
}

void PlayerNetwork::SetHandler(std::shared_ptr<IPlayerNetworkHandler> handler) {
    if (m_handler) m_handler->SetReceiver(nullptr);
    m_handler = std::move(handler);
    if (m_handler) {
        engine::Ref<PlayerNetwork> self(this);
        m_handler->SetReceiver([self](const PlayerNetworkCall& call) {
            if (PlayerNetwork* avatar = self.Get()) avatar->ReceiveCall(call);
        });
    }
}

void PlayerNetwork::SendCall(const char* method, RpcTarget target, std::vector<RpcArgument> arguments,
                             int32_t targetId) {
    if (!m_handler) return;
    GameNetworkManager& network = GameNetworkManager::Instance();
    PlayerNetworkCall call{network.LocalPlayerID(), method, target, std::move(arguments)};
    call.SenderWasMaster = network.IsMaster();
    call.TargetID = targetId;
    m_handler->Send(std::move(call));
}

FPSController* PlayerNetwork::GetFPSController() const { return GetGameObject()->GetComponent<FPSController>(); }

void PlayerNetwork::Fire() { SendCall("RPC_PlayerFire", RpcTarget::Others, {}); }

void PlayerNetwork::ChangeWeapon(uint8_t weaponID) {
    m_lastWeaponID = weaponID;
    SendCall("RPC_ChangeWeapon", RpcTarget::Others, {weaponID});
}

bool PlayerNetwork::IgnoresDamage() {
    if (m_playerKilled) return true;
    if (m_isMine || IsFreeForAll()) return false;
    PlayerStatManager* manager = PlayerStatManager::TryInstance();
    const PlayerStats* record = manager ? manager->TryFind(m_playerID) : nullptr;
    const auto team = record ? static_cast<int32_t>(record->PlayerTeamValue()) : 0;
    return team == GameNetworkManager::Instance().LocalPlayerTeam();
}

void PlayerNetwork::DamagePlayer(int64_t weaponUniqueId, uint8_t bodyPart, int32_t shooterId) {
    if (IgnoresDamage()) return;
    RpcArgument record;
    std::vector<uint8_t> bytes = WeaponBytes(PlayerWeaponData::Find(weaponUniqueId));
    if (!bytes.empty()) record = std::move(bytes);
    SendCall("RPC_DamagePlayer", RpcTarget::AllViaServer, {shooterId, std::move(record), bodyPart});
}

void PlayerNetwork::DamagePlayer(int64_t weaponUniqueId, uint8_t bodyPart) {
    if (IgnoresDamage()) return;
    SendCall("RPC_DamagePlayer", RpcTarget::AllViaServer,
             {GameNetworkManager::Instance().LocalPlayerID(), WeaponArgument(weaponUniqueId), bodyPart});
}

void PlayerNetwork::BombExplosion(int64_t weaponUniqueId, uint8_t bodyPart, int32_t shooterId) {
    if (m_playerKilled) return;
    SendCall("RPC_DamagePlayer", RpcTarget::AllViaServer, {shooterId, WeaponArgument(weaponUniqueId), bodyPart});
}

void PlayerNetwork::ChangeBombActivation(bool activation) {
    if (m_isMine) return;
    m_bombBackpackActive = activation;
    if (::CharacterProps* props = CharacterProps()) {
        if (engine::GameObject* backpack = props->C4Backpack.Get()) backpack->SetActive(activation);
    }
}

void PlayerNetwork::StartPlayerReload() { SendCall("RPC_PlayerReload", RpcTarget::Others, {}); }

void PlayerNetwork::EndPlayerReload() { SendCall("RPC_EndPlayerReload", RpcTarget::Others, {}); }

void PlayerNetwork::OnPlayerSpawn() {
    Receiver_PlayerRespawn();
    StartRoutine(LateSpawnInNetwork());
    if (::TPWeaponViewManager* weapons = TPWeaponViewManager()) weapons->HideAllWeapons();
}

engine::Routine PlayerNetwork::LateSpawnInNetwork() {
    co_await engine::WaitForEndOfFrame();
    SendCall("RPC_PlayerRespawn", RpcTarget::Others, {});
    // The others held the avatar while it was dead; a view unchanged since then would never reach them.
    if (m_handler) m_handler->RefreshStream();
}

void PlayerNetwork::SendViewUpdateForNewPlayer(int32_t targetPlayerId) {
    const glm::vec3 position = GetTransform()->Position();
    glm::vec3 aim(0.0f);
    if (const engine::Transform* camera = m_mainCamera.Get()) aim = camera->Position() + camera->Forward() * 100.0f;
    const FPSController* movement = GetFPSController();
    const uint8_t state = movement ? movement->movementState : static_cast<uint8_t>(PlayerMovementState::Standing);
    SendCall("RPC_SendViewUpdateForNewPlayer", RpcTarget::Member, {position, aim, state}, targetPlayerId);
}

void PlayerNetwork::StartInvulnerability() {
    if (m_enumeratorShieldOn.Running()) StopRoutine(m_enumeratorShieldOn);
    m_enumeratorShieldOn = StartRoutine(ShieldOnNow());
}

engine::Routine PlayerNetwork::ShieldOnNow() {
    m_ilvulOn = true;
    SetAllColliders(false);
    EventManager::Send(EventIlvulnerability::Create(m_isMine, m_playerID, true));
    co_await engine::WaitForSeconds(CurrentShieldTime());
    EventManager::Send(EventIlvulnerability::Create(m_isMine, m_playerID, false));
    SetAllColliders(true);
    m_ilvulOn = false;
}

void PlayerNetwork::SetAllColliders(bool activation) {
    if (!m_characterInstantiated) return;
    if (::CharacterProps* props = CharacterProps()) props->ChangeBodyColliderActivatons(activation);
}

void PlayerNetwork::ReceiveCall(const PlayerNetworkCall& call) {
    // Only damage may come from another client than the avatar's owner.
    if (call.Method != "RPC_DamagePlayer" && call.SenderID != m_playerID) {
        DroppedCallLog::Log("Dropped remote call " + call.Method + " from player " + std::to_string(call.SenderID) +
                            " to the avatar of player " + std::to_string(m_playerID));
        return;
    }
    if (call.Method == "RPC_PlayerFire") {
        if (::PlayerShooter* shooter = PlayerShooter()) shooter->FireForRemote();
    } else if (call.Method == "RPC_ChangeWeapon") {
        const uint8_t* id = ArgumentAt<uint8_t>(call, 0);
        if (!id) return LogMalformed(call);
        Receiver_ChangeWeapon(*id);
    } else if (call.Method == "RPC_EndPlayerReload") {
        if (PlayerStats* record = Stats()) record->Inventory().EndReload();
    } else if (call.Method == "RPC_PlayerReload") {
        Receiver_StartPlayerReload();
    } else if (call.Method == "RPC_PlayerRespawn") {
        // Out of sight until the stream brings the avatar to its new place.
        GetTransform()->SetPosition(kOutOfSight);
        Receiver_PlayerRespawn();
    } else if (call.Method == "RPC_DamagePlayer") {
        ReceiveDamagePlayer(call);
    } else if (call.Method == "RPC_KillPlayer") {
        ReceiveKillPlayer(call);
    } else {
        DroppedCallLog::Log("Dropped unknown remote call " + call.Method + " from player " +
                            std::to_string(call.SenderID));
    }
}

void PlayerNetwork::ReceiveDamagePlayer(const PlayerNetworkCall& call) {
    // Damage travels through the server, so every client, the shooter's included, meets it at the
    // same place relative to the master's round end; what comes after it no longer counts, on any
    // client alike.
    if (RoundIsOver()) return;
    const int32_t* shooterId = ArgumentAt<int32_t>(call, 0);
    const uint8_t* bodyPart = ArgumentAt<uint8_t>(call, 2);
    const auto* bytes = ArgumentAt<std::vector<uint8_t>>(call, 1);
    const bool noWeapon = ArgumentAt<std::monostate>(call, 1) != nullptr;
    if (call.Arguments.size() != 3 || !shooterId || !bodyPart || (!bytes && !noWeapon)) return LogMalformed(call);

    std::shared_ptr<PlayerWeaponData> weapon;
    if (noWeapon) {
        // The byte is the damage itself: only a player's own fall.
        if (call.SenderID != *shooterId || *shooterId != m_playerID) {
            return Drop(call, "damage without a weapon record for the avatar of player " + std::to_string(m_playerID));
        }
    } else {
        std::string why;
        weapon = RegisteredWeaponOf(*bytes, *shooterId, why);
        if (!weapon) return Drop(call, why);
        const bool bombFromMaster = call.SenderWasMaster && weapon->WeaponId() == DamageManager::kBombWeaponId;
        if (call.SenderID != *shooterId && !bombFromMaster) {
            return Drop(call, "the sender is not shooter " + std::to_string(*shooterId));
        }
    }
    Receiver_DamagePlayer(*shooterId, weapon, *bodyPart, call.Arguments[1]);
}

void PlayerNetwork::ReceiveKillPlayer(const PlayerNetworkCall& call) {
    const int32_t* killerId = ArgumentAt<int32_t>(call, 0);
    const uint8_t* bodyPart = ArgumentAt<uint8_t>(call, 2);
    const auto* bytes = ArgumentAt<std::vector<uint8_t>>(call, 1);
    const bool noWeapon = ArgumentAt<std::monostate>(call, 1) != nullptr;
    if (call.Arguments.size() != 3 || !killerId || !bodyPart || (!bytes && !noWeapon)) return LogMalformed(call);
    // The kill reports the registered instance the record names, -1 when there is none.
    int64_t uniqueId = DamageManager::kNoWeaponUniqueId;
    if (bytes) {
        std::string why;
        if (const auto weapon = RegisteredWeaponOf(*bytes, *killerId, why)) uniqueId = weapon->UniqueId();
    }
    Receiver_KillPlayer(*killerId, uniqueId, *bodyPart);
}

void PlayerNetwork::Receiver_ChangeWeapon(uint8_t weaponID) {
    m_lastWeaponID = weaponID;
    PlayerStats* record = Stats();
    if (!record) return;
    record->Inventory().WeaponSwitched(weaponID);
    if (!m_characterInstantiated) return;
    if (::TPWeaponViewManager* weapons = TPWeaponViewManager()) {
        // A dead player's new weapon stays hidden until the respawn shows it.
        weapons->SwitchWeapon(weaponID, m_playerKilled);
        SetWeaponPose();
    }
}

void PlayerNetwork::Receiver_StartPlayerReload() {
    if (!m_characterInstantiated) return;
    ::TPWeaponViewManager* weapons = TPWeaponViewManager();
    if (::SoldierAnimator* animator = SoldierAnimator()) {
        const std::shared_ptr<WeaponData>* data = weapons ? weapons->CurrentWeaponData() : nullptr;
        const bool isShotGun = data && *data && (*data)->WeaponType() == WeaponTypes::Shotgun;
        animator->ReloadTrigger(isShotGun, false);
    }
    if (weapons) weapons->DoReloadProcedures();
}

void PlayerNetwork::Receiver_PlayerRespawn() {
    GetGameObject()->SetLayer(kAliveLayer);
    if (!Enabled()) {
        SetEnabled(true);
        SetEnabledIfPresent(GetGameObject()->GetComponent<physics::CharacterController>(), true);
        SetEnabledIfPresent(PlayerShooter(), true);
        SetEnabledIfPresent(LocalMouseLook(), true);
        SetEnabledIfPresent(GetFPSController(), true);
    }
    if (PlayerStats* record = Stats()) {
        record->Health = PlayerStats::kFullHealth;
        record->ClearTakenDamages();
    }
    EventManager::Send(EventPlayerSpawn::Create(PlayerSpawnData(m_playerID)));
    LocalPlayerChangeTeam(GameNetworkManager::Instance().LocalPlayerTeam());
    m_playerKilled = false;
    if (::AimAssistTarget* target = AimAssistTarget()) target->ChangeDead(false);
    if (m_isMine) {
        if (engine::GameObject* view = m_firstPersonView.Get()) view->SetActive(true);
        SetEnabledIfPresent(LocalMouseLook(), true);
        SetEnabledIfPresent(GetFPSController(), true);
        // Only bots look at the local player's own body.
        if (engine::GameObject* model = Character(); model && !IsBotMode()) model->SetActive(false);
    } else {
        SetEnabledIfPresent(LocalMouseLook(), false);
        if (engine::GameObject* view = m_firstPersonView.Get()) view->SetActive(false);
        if (::SoldierAnimator* animator = SoldierAnimator()) animator->Respawn();
        SetEnabledIfPresent(GetFPSController(), false);
        if (::TPWeaponViewManager* weapons = TPWeaponViewManager()) weapons->SetCurrentWeaponVisibility(true);
    }
    StartInvulnerability();
    if (m_isMine) {
        if (LocalInventoryManager* inventory = LocalInventoryManager::TryInstance())
            inventory->SwitchWeaponTo(SlotTypes::Primary);
    }
}

void PlayerNetwork::Receiver_DamagePlayer(int32_t shooterId, const std::shared_ptr<PlayerWeaponData>& weapon,
                                          uint8_t bodyPart, const RpcArgument& weaponArgument) {
    if (m_playerKilled) return;
    DamageManager* rules = CurrentDamageRules();
    if (!rules) {
        DroppedCallLog::Log("Damage to player " + std::to_string(m_playerID) + " without damage rules; dropped");
        return;
    }
    const std::optional<int32_t> damage = rules->GetDamage(shooterId, weapon, bodyPart);
    PlayerStats* record = Stats();
    if (!damage || !record) return;
    if (record->Health - *damage < 1) {
        record->SaveTakenDamage(shooterId, *damage);
        if (m_isMine && m_handler) {
            // Its own copy runs the kill here before the call leaves.
            SendCall("RPC_KillPlayer", RpcTarget::All, {shooterId, weaponArgument, bodyPart});
        } else {
            Receiver_KillPlayer(shooterId, weapon ? weapon->UniqueId() : DamageManager::kNoWeaponUniqueId, bodyPart);
        }
        return;
    }
    ReceiveDamage(*damage, shooterId, bodyPart);
}

void PlayerNetwork::ReceiveDamage(int32_t amount, int32_t shooterId, uint8_t bodyPart) {
    PlayerStats* record = Stats();
    if (!record) return;
    record->DecreaseHealth(static_cast<int16_t>(std::clamp(amount, 0, 1000)));
    record->SaveTakenDamage(shooterId, amount);
    if (!m_isMine) return;
    ShakeOnDamage();
    if (::PlayerSoundManager* sounds = PlayerSoundManager()) {
        if (bodyPart == kHeadBodyPart) sounds->PlayHeadshotSound(false);
        else sounds->PlayGetHitSound();
    }
    if (RoomUI* screen = MatchScreen()) {
        screen->ActiveHitDetector(shooterId, shooterId == m_playerID);
        screen->UpdateText_HP(std::to_string(record->Health),
                              record->Health > kLowHealth ? RoomUI::kWhite : RoomUI::kRed);
    }
}

void PlayerNetwork::ShakeOnDamage() {
    const std::string& path = Settings()->DamageCameraShakeSettings;
    if (path.empty()) return;
    auto* shake = GetGameObject()->GetComponentInChildren<services::CameraShake>();
    if (!shake) return;
    if (m_damageShakePath != path) {
        m_damageShakePath = path;
        m_damageShake = nullptr;
        try {
            m_damageShake = WeaponRosterLoader(GetGameObject()->GetWorld().GetAssets()).LoadCameraShakeSettings(path);
        } catch (const engine::AssetError& error) {
            // Tried once per path: a broken asset is logged once, not on every hit.
            engine::LogError(error.what());
        }
    }
    if (m_damageShake) shake->Shake(ToShakeRequest(*m_damageShake));
}

void PlayerNetwork::Receiver_KillPlayer(int32_t killerID, int64_t weaponUniqueId, uint8_t bodyPart) {
    if (m_playerKilled) return;
    GetGameObject()->SetLayer(kDeadLayer);
    PlayerStats* record = Stats();
    if (!record) return;
    if (m_isMine) {
        if (::PlayerSoundManager* sounds = PlayerSoundManager()) {
            if (bodyPart == kHeadBodyPart) sounds->PlayHeadshotSound(true);
            else sounds->PlayGetHitSound();
        }
    }
    record->Health = 0;
    m_playerKilled = true;
    if (::AimAssistTarget* target = AimAssistTarget()) target->ChangeDead(true);
    if (::TPWeaponViewManager* weapons = TPWeaponViewManager()) weapons->SetCurrentWeaponVisibility(false);
    if (!m_handler || m_handler->IsAccessable()) {
        PlayerStatManager* manager = PlayerStatManager::TryInstance();
        const PlayerStats* killer = manager ? manager->TryFind(killerID) : nullptr;
        const PlayerTeam killerTeam = killer ? killer->PlayerTeamValue() : PlayerTeam::None;
        const auto victimWeapon = static_cast<uint8_t>(std::max(m_lastWeaponID, 0));
        EventManager::Send(EventPlayerKilled::Create(PlayerKilldData(killerID, killerTeam, m_playerID,
                                                                     record->PlayerTeamValue(), weaponUniqueId,
                                                                     victimWeapon, bodyPart)));
    }
    if (!m_isMine) {
        if (::SoldierAnimator* animator = SoldierAnimator()) {
            animator->PlayerKillAnimation(bodyPart == kHeadBodyPart);
        }
    }
    if (engine::GameObject* tag = PlayerTag()) tag->SetActive(false);
    if (::CharacterProps* props = CharacterProps()) {
        if (engine::GameObject* backpack = props->C4Backpack.Get()) backpack->SetActive(false);
    }
    if (m_isMine) OnPlayerDeath();
}

void PlayerNetwork::OnPlayerDeath() {
    if (RoomUI* screen = MatchScreen()) {
        const PlayerStats* record = Stats();
        screen->UpdateText_HP(std::to_string(record ? record->Health : 0), RoomUI::kRed);
    }
    if (FPSMouseLook* look = LocalMouseLook()) look->ResetAxis();
    HideLocalView();
}

void PlayerNetwork::Update() {
    if (!m_characterInstantiated) return;
    if (m_isMine)
        LocalUpdate();
    else
        RemoteUpdate();
    if (::PlayerSoundManager* sounds = PlayerSoundManager()) sounds->CurrentMovementState = m_receivedMovementState;
}

void PlayerNetwork::LocalUpdate() {
    if (const FPSController* movement = GetFPSController()) m_receivedMovementState = movement->movementState;
    if (MinimapPlayer* marker = m_minimapObject.Get()) marker->UpdateParentPosition();
    if (auto* adapter = dynamic_cast<PlayerNetworkHandlerRealtime*>(m_handler.get())) {
        const LocalInventoryManager* inventory = LocalInventoryManager::TryInstance();
        const bool reloading = inventory && inventory->Reloading;
        const PlayerInputState state = reloading                 ? PlayerInputState::Reloading
                                       : GameSettings::FireButton() ? PlayerInputState::Fire
                                                                    : PlayerInputState::Idle;
        adapter->SetInputState(static_cast<uint8_t>(state));
    }
    if (::SoldierAnimator* animator = SoldierAnimator()) {
        animator->ChangePlayerState(static_cast<PlayerMovementState>(m_receivedMovementState));
    }
}

void PlayerNetwork::RemoteUpdate() {
    const PlayerStats* record = Stats();
    if (record && record->IsDead()) return;
    const glm::vec3 aim = AimPosition();
    const float factor = std::min(1.0f, engine::Time::deltaTime() * Settings()->PositionSmoother);
    m_smoothAimPos += (aim - m_smoothAimPos) * factor;
    // A zero aim point has not arrived yet: the avatar keeps its heading.
    if (aim != glm::vec3(0.0f)) {
        engine::Transform* transform = GetTransform();
        const glm::vec3 position = transform->Position();
        const glm::vec3 flat(m_smoothAimPos.x, position.y, m_smoothAimPos.z);
        if (flat != position) transform->LookAt(flat);
        if (engine::Transform* camera = m_mainCamera.Get(); camera && m_smoothAimPos != camera->Position()) {
            camera->LookAt(m_smoothAimPos);
        }
    }
    if (::SoldierAnimator* animator = SoldierAnimator()) {
        animator->ChangePlayerState(static_cast<PlayerMovementState>(m_receivedMovementState));
    }
    if (MinimapPlayer* marker = m_minimapObject.Get()) marker->UpdatePosition();
}

void PlayerNetwork::LateUpdate() {
    if (!m_characterInstantiated || m_isMine) return;
    if (m_handler) {
        const uint8_t state = m_handler->MovementState();
        m_receivedMovementState = state;
        if (FPSController* movement = GetFPSController(); movement && state != 0 && movement->movementState != state) {
            movement->movementState = state;
        }
    }
    ::SoldierAnimator* animator = SoldierAnimator();
    engine::GameObject* tag = PlayerTag();
    if (!animator || !tag) return;
    const glm::vec3 position = GetTransform()->Position();
    m_playerTagPosition =
        glm::vec3(position.x, animator->CharacterLocalYPivot() + Settings()->PlayerTagSpinAddition, position.z);
    tag->GetTransform()->SetPosition(m_playerTagPosition);
}
