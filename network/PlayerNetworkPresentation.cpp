// PlayerNetwork: the character model from the mode's pool and its parts, the team name tag, the
// minimap marker, the bomb backpack and the local first-person view.
#include "network/PlayerNetwork.h"

#include <string>

#include "backend/PlayerWeaponData.h"
#include "combat/AimAssistTarget.h"
#include "combat/CharacterProps.h"
#include "combat/FPSController.h"
#include "combat/FPSMouseLook.h"
#include "combat/LocalInventoryManager.h"
#include "combat/PlayerNetworkSettings.h"
#include "combat/SoldierAnimator.h"
#include "combat/TPWeaponViewManager.h"
#include "combat/WeaponData.h"
#include "core/EventManager.h"
#include "core/GameSettings.h"
#include "core/events/EventAimChange.h"
#include "hud/CrossHair.h"
#include "hud/MinimapManager.h"
#include "match/CharacterPoolingManager.h"
#include "match/InGameController.h"
#include "match/PlayerStatManager.h"
#include "match/SpawnManagerBase.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/media/MeshRenderer.h"
#include "platform/physics/CharacterController.h"

// Walks from the current mode to its spawn manager to its pool and gives null as soon as a link is
// missing, so TryInstantiateCharacter needs a single test. With no mode running, for example,
// spawns and pool are both null.
CharacterPoolingManager* PlayerNetwork::CurrentPool() {
    InGameController* controller = InGameController::Instance();
    GameModeBase* mode = controller->CurrentGameMode();
    SpawnManagerBase* spawns = mode ? mode->SpawnManager().get() : nullptr;
    CharacterPoolingManager* pool = spawns ? spawns->CharacterPoolingManager.get() : nullptr;
    // A pool with neither templates nor models can dress nobody.
    if (!pool || (pool->_teamCharacters.empty() && pool->CharacterPool.empty())) return nullptr;
    return pool;
}

// Dresses this player once: takes a model, fetches its parts, then sets up tag, weapons, animator
// and minimap marker from them. The order matters, because the part getters search the attached
// model, so AttachCharacter has to run before CharacterProps, SoldierAnimator and
// TPWeaponViewManager are called. Without a pool, the rest still runs on parts found under this
// object itself.
void PlayerNetwork::TryInstantiateCharacter() {
    if (m_characterInstantiated) return;
    // Set before the work and not taken back if no pool or model is found, so later calls return
    // at once until other code clears the flag.
    m_characterInstantiated = true;
    UpdatePlayerTag();
    PlayerStats* record = Stats();
    const PlayerTeam team = record ? record->PlayerTeamValue() : PlayerTeam::None;
    if (CharacterPoolingManager* pool = CurrentPool()) {
        // A copy made for no team is nobody else's: it goes before another is taken.
        if (m_characterUntracked) {
            // Character() is null for a model that has moved to another parent, so only a copy
            // still hanging under this object is destroyed.
            if (engine::GameObject* old = Character()) engine::Destroy(old);
        }
        // Cleared even when the pool then gives no model, so the part getters fall back to this
        // object's own children and not to the earlier model.
        m_character = nullptr;
        m_characterUntracked = false;
        if (engine::GameObject* model = pool->GetCharacterFromPool(m_playerID, team)) AttachCharacter(model, team);
    }
    if (engine::GameObject* tag = PlayerTag()) {
        if (auto* renderer = tag->GetComponent<media::MeshRenderer>()) {
            // Only BlueTeam gets the blue material; RedTeam, None and a player without a record
            // all get the red one.
            renderer->SetSharedMaterial(team == PlayerTeam::BlueTeam ? Settings()->PlayerTagMaterialBlueTeam
                                                                      : Settings()->PlayerTagMaterialRedTeam);
        }
    }
    m_receivedMovementState = 0;

    ::CharacterProps* props = CharacterProps();
    // The tag, props, target, animator and weapon parts are each optional, so a model lacking one
    // still gets the rest of the setup.
    if (props) props->InitPlayerNetwork(this);
    if (::AimAssistTarget* target = AimAssistTarget()) target->PlayerID = m_playerID;
    ::SoldierAnimator* animator = SoldierAnimator();
    ::TPWeaponViewManager* weapons = TPWeaponViewManager();
    if (weapons) {
        weapons->InitPlayerStats(record);
        // Poses the hands for the weapon the manager holds at this point; remote players are posed
        // again below, after their weapon is switched.
        SetWeaponPose();
    }
    engine::GameObject* model = Character();
    if (model && !m_isMine) {
        // A model last worn by a local player in a bot match comes back with its weapons off.
        if (props && props->thirdPersonWeapons) props->thirdPersonWeapons->SetActive(true);
    } else if (model) {
        // Bots must see and hit the local player's body; nobody else needs it.
        if (GameSettings::IsAIMode()) {
            // In a bot match the model object stays active and only its skinned meshes and
            // third-person weapons are switched off.
            if (animator) animator->ChangeSkinnedMeshActivation(false);
            if (props && props->thirdPersonWeapons) props->thirdPersonWeapons->SetActive(false);
        } else {
            // The parts were fetched above, so the animator setup below still reaches them on the
            // inactive model.
            model->SetActive(false);
        }
    }
    if (animator) {
        const FPSController* movement = GetFPSController();
        // Prefers the camera of the FPSController and falls back to m_mainCamera when there is no
        // controller or it has no camera set.
        engine::Transform* camera = movement && movement->PlayerMainCameraTransform ? movement->PlayerMainCameraTransform.Get()
                                                                                   : m_mainCamera.Get();
        animator->Setup(camera, m_playerID);
    }
    // The old marker goes first, so dressing the same player again does not leave two markers for
    // one player ID.
    DestroyMinimapObject();
    if (MinimapManager* minimap = MinimapManager::TryInstance()) {
        m_minimapObject = minimap->CreateMinimapPlayer(
            PlayerName(), m_isMine ? MinimapObjectType::LocalPlayer : MinimapObjectType::RemotePlayer, GetTransform(),
            m_playerID);
    }
    // Only remote players are given a weapon here. A missing equipped weapon is logged and shown
    // as kNoEquippedWeaponId, so the view is still switched to a defined state.
    if (!m_isMine && weapons) {
        const auto equipped = record ? record->Inventory().EquippedWeapon() : nullptr;
        uint8_t weaponId = kNoEquippedWeaponId;
        if (equipped) {
            weaponId = equipped->WeaponId();
        } else {
            engine::LogError("Error. Equipped weapon is null while instantiating character");
        }
        weapons->SwitchWeapon(weaponId, false);
        // SwitchWeapon may change the current weapon data and IK holder, so the pose is taken
        // again after it.
        SetWeaponPose();
        m_lastWeaponID = weaponId;
    }
}

// Makes the model a child of this object and caches its parts. A team other than blue or red marks
// it untracked, which tells the next TryInstantiateCharacter to destroy it before taking another.
void PlayerNetwork::AttachCharacter(engine::GameObject* model, PlayerTeam team) {
    m_character = model;
    m_characterUntracked = team != PlayerTeam::BlueTeam && team != PlayerTeam::RedTeam;
    engine::Transform* transform = model->GetTransform();
    // Parented first, so the rotation and offset set next are relative to this player and
    // overwrite whatever local pose the model had.
    transform->SetParent(GetTransform(), false);
    transform->SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    transform->SetLocalPosition(glm::vec3(0.0f, kCharacterOffsetY, 0.0f));
    // Its parts, not those of a model this object wore before.
    m_soldierAnimator = model->GetComponentInChildren<::SoldierAnimator>(true);
    m_characterProps = model->GetComponentInChildren<::CharacterProps>(true);
    m_aimAssistTarget = model->GetComponentInChildren<::AimAssistTarget>(true);
    ::CharacterProps* props = m_characterProps.Get();
    engine::GameObject* holder = props ? props->thirdPersonWeapons.Get() : nullptr;
    // The weapon holder named by the props is asked first; the search through the whole model is
    // only the fallback.
    m_tpWeaponViewManager = holder ? holder->GetComponent<::TPWeaponViewManager>() : nullptr;
    if (!m_tpWeaponViewManager) m_tpWeaponViewManager = model->GetComponentInChildren<::TPWeaponViewManager>(true);
}

// A model counts as this player's only while it is parented here. Once it has been moved
// elsewhere, this gives null although m_character still refers to it.
engine::GameObject* PlayerNetwork::Character() const {
    engine::GameObject* model = m_character.Get();
    return model && model->GetTransform()->Parent() == GetTransform() ? model : nullptr;
}

// Called by each part getter before it reads its cache, so parts of a model that has moved to
// another parent are not driven from here. Without a model it returns early and leaves parts set
// through the setters in place.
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

// Passes the current weapon's slot type and IK holder to the animator. It does nothing until
// animator, weapon manager and weapon data all exist, so callers need not check.
void PlayerNetwork::SetWeaponPose() {
    ::SoldierAnimator* animator = SoldierAnimator();
    ::TPWeaponViewManager* weapons = TPWeaponViewManager();
    if (!animator || !weapons) return;
    const std::shared_ptr<WeaponData>* data = weapons->CurrentWeaponData();
    if (data && *data) animator->ChangeWeapon((*data)->SlotType(), weapons->CurrentIKHolder());
}

void PlayerNetwork::DestroyMinimapObject() {
    if (MinimapPlayer* marker = m_minimapObject.Get()) marker->OnDestroy();
    m_minimapObject = nullptr;
}

TPWeaponViewManager* PlayerNetwork::TPWeaponViewManager() {
    ForgetDetachedCharacter();
    if (!m_tpWeaponViewManager) {
        // Found on demand and cached; a failed search is repeated on the next call. The flag is
        // true only when a model is attached.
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
    // With a model attached, the part cached by AttachCharacter is the answer even when it is
    // null. Without one, this object's children are searched on every call and the result is not
    // kept.
    if (m_character) return m_characterProps.Get();
    return GetGameObject()->GetComponentInChildren<::CharacterProps>(true);
}

::AimAssistTarget* PlayerNetwork::AimAssistTarget() {
    ForgetDetachedCharacter();
    if (m_character) return m_aimAssistTarget.Get();
    return GetGameObject()->GetComponentInChildren<::AimAssistTarget>(true);
}

// Remote players lose only their name tag; the local player loses the first-person view, mouse
// look, crosshair and movement.
void PlayerNetwork::RoundEndHide() {
    if (!m_isMine) {
        if (engine::GameObject* tag = PlayerTag()) tag->SetActive(false);
        return;
    }
    HideLocalView();
    SetEnabledIfPresent(GetFPSController(), false);
}

// Leaves the FPSController enabled; RoundEndHide switches that off itself.
void PlayerNetwork::HideLocalView() {
    LocalInventoryManager* inventory = LocalInventoryManager::Instance();
    EventManager::Send(EventAimChange::Create(inventory->IsAiming));
    if (engine::GameObject* view = m_firstPersonView.Get()) view->SetActive(false);
    SetEnabledIfPresent(LocalMouseLook(), false);
    CrossHair::Instance()->ChangeCrossHairActivation(false);
    if (inventory) inventory->IsAiming = false;
}

// The second flag drives both the physics controller and the FPSController, so the two are
// switched together.
void PlayerNetwork::ChangePlayerComponentsActivity(bool firstPersonView, bool characterController) {
    if (engine::GameObject* view = m_firstPersonView.Get()) view->SetActive(firstPersonView);
    SetEnabledIfPresent(GetGameObject()->GetComponent<physics::CharacterController>(), characterController);
    SetEnabledIfPresent(GetFPSController(), characterController);
}

// Looks the tag up by child name and caches it; while none is found, each call searches again.
engine::GameObject* PlayerNetwork::PlayerTag() const {
    if (!m_playerTag) {
        engine::Transform* tag = GetTransform()->Find("PlayerTag");
        m_playerTag = tag ? tag->GetGameObject() : nullptr;
    }
    return m_playerTag.Get();
}

// The tag shows on teammates only, never on the local player or an enemy.
void PlayerNetwork::UpdatePlayerTag() {
    if (engine::GameObject* tag = PlayerTag()) tag->SetActive(!m_isMine && !IsEnemyToLocalPlayer());
}

// Shows the tag on remote players whose recorded team equals the given one, and hides it from
// everyone in free-for-all. Without a tag or a record nothing changes.
void PlayerNetwork::LocalPlayerChangeTeam(int32_t team) {
    engine::GameObject* tag = PlayerTag();
    const PlayerStats* record = Stats();
    if (!tag || !record) return;
    tag->SetActive(!m_isMine && static_cast<int32_t>(record->PlayerTeamValue()) == team && !IsFreeForAll());
}

void PlayerNetwork::ChangeBombActivation(bool activation) {
    if (m_isMine) return;
    // Stored before the model is looked up, so the state is kept even when there are no props or
    // backpack to show it on.
    m_bombBackpackActive = activation;
    if (::CharacterProps* props = CharacterProps()) {
        if (engine::GameObject* backpack = props->C4Backpack.Get()) backpack->SetActive(activation);
    }
}
