// PlayerNetwork: set-up, lifetime and the per-frame work; the identity and the parts on its own object.
#include "network/PlayerNetwork.h"

#include <algorithm>
#include <string>
#include <utility>

#include "combat/FPSController.h"
#include "combat/FPSMouseLook.h"
#include "combat/LocalInventoryManager.h"
#include "combat/PlayerNetworkSettings.h"
#include "combat/PlayerShooter.h"
#include "combat/PlayerSoundManager.h"
#include "combat/SoldierAnimator.h"
#include "core/EventManager.h"
#include "core/GameSettings.h"
#include "core/events/EventPlayerDestroyed.h"
#include "hud/CrossHair.h"
#include "hud/MinimapManager.h"
#include "match/GameModeSettings.h"
#include "match/InGameController.h"
#include "match/PlayerStatManager.h"
#include "match/SpawnManager.h"
#include "match/WeaponObtainer.h"
#include "network/GameNetworkManager.h"
#include "network/PlayerNetworkHandlerRealtime.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

// The loaded test comes first so that the settings instance isn't asked for too early; until then
// the answer is false.
bool PlayerNetwork::IsFreeForAll() {
    return ::Settings<GameModeSettings>::IsLoaded() &&
           GameModeSettings::Instance().SelectedGameModeType() == GameModeTypes::FFA;
}

void PlayerNetwork::SetEnabledIfPresent(engine::Component* component, bool enabled) {
    if (component) component->SetEnabled(enabled);
}

// A handler or settings object assigned before this runs is kept; the sibling adapter and the
// mode's settings fill in what is still empty.
void PlayerNetwork::Awake() {
    if (!m_handler) {
        if (auto* adapter = GetGameObject()->GetComponent<PlayerNetworkHandlerRealtime>()) {
            // The sibling adapter is no one's to own: an empty owner.
            SetHandler(std::shared_ptr<IPlayerNetworkHandler>(std::shared_ptr<void>(), adapter));
        }
    }
    // The avatar settings of the running mode, which the sounds route and draw by too.
    if (!m_settings) {
        InGameController* controller = InGameController::Instance();
        const GameModeBase* mode = controller->CurrentGameMode();
        if (mode && mode->PlayerNetworkSettings()) m_settings = mode->PlayerNetworkSettings();
    }
    // The sounds get the same settings object as the avatar, unless they already have their own.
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
    // A pooled avatar is parked: its player's avatar is gone. When the scene is taken down its
    // managers may go first (roots are removed in creation order), so each is asked for, not assumed.
    PlayerStatManager* manager = PlayerStatManager::TryInstance();
    // The event carries the team, which comes from the record, so without a record no event is
    // sent.
    if (const PlayerStats* record = manager ? manager->TryFind(m_playerID) : nullptr) {
        EventManager::Send(EventPlayerDestroyed::Create(PlayerDestroyData(m_playerID, record->PlayerTeamValue())));
        if (m_isMine && session) {
            if (CrossHair* crossHair = CrossHair::TryInstance()) crossHair->ChangeCrossHairActivation(false);
        }
    }
    // Bots keep no target lists yet, so there is nothing to leave.
}

// The handler is shared and may outlive this avatar, so its receiver is cleared here. Leaving the
// session's list repeats what OnDisable does, so the removal can be asked for twice for one
// avatar.
void PlayerNetwork::OnDestroy() {
    if (m_handler) m_handler->SetReceiver(nullptr);
    // The session may be gone first when the scene is taken down.
    if (GameNetworkManager* session = GameNetworkManager::TryInstance()) session->RemovePlayerFromList(this);
}

// Binds the avatar to a player, and may run again on a pooled object. The id and ownership come
// first because the steps below read both. The character flag is dropped early, which keeps the
// per-frame methods idle until a character is in place.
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
        SpawnManager::Instance()->PlayerSpawnOperations(true);
        LocalInventoryManager::Instance()->SwitchWeaponTo(SlotTypes::Primary);
    }
    // A reused avatar would otherwise begin turning from the aim point of the player it showed
    // before.
    m_smoothAimPos = glm::vec3(0.0f);
    TryInstantiateCharacter();
    Receiver_PlayerRespawn();
    UpdatePlayerTag();
}

void PlayerNetwork::InitPlayerStats() {
    // Stats() prefers this pointer over the manager's lookup, so leaving it set would make a
    // reused avatar answer with its former player's name and team.
    m_stats = nullptr;
    PlayerStatManager* manager = PlayerStatManager::Instance();
    PlayerStats* record = manager->Find(m_playerID);
    if (!record) return;
    if (m_isMine) manager->SetLocalPlayerStats(record);
    GetGameObject()->SetName(PlayerName());
}

// Another player's avatar must not react to this machine's mouse and keys or show a first-person
// view, so those parts are switched off; the local player's are left as they are.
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

// Without a record of its own the avatar looks one up by id on each call. The result can be null,
// for example before the manager knows the player, so callers test it.
PlayerStats* PlayerNetwork::Stats() {
    if (m_stats) return m_stats.get();
    PlayerStatManager* manager = PlayerStatManager::Instance();
    return manager->Find(m_playerID);
}

std::string PlayerNetwork::PlayerName() {
    const PlayerStats* record = Stats();
    return record ? record->Name : "Player";
}

// Without a record the answer is 0, which a caller can't tell apart from a real team whose value
// is 0.
int32_t PlayerNetwork::Team() {
    const PlayerStats* record = Stats();
    if (!record) {
        engine::Log("player stas is null");
        return 0;
    }
    return static_cast<int32_t>(record->PlayerTeamValue());
}

bool PlayerNetwork::IsEnemyToLocalPlayer() {
    // In a free-for-all everyone counts as an enemy and the teams aren't read at all.
    return IsFreeForAll() || Team() != GameNetworkManager::Instance().LocalPlayerTeam();
}

const std::shared_ptr<PlayerNetworkSettings>& PlayerNetwork::Settings() {
    // Reached when the mode supplied no settings: a default object is made once and kept, so later
    // calls return the same one.
    if (!m_settings) m_settings = std::make_shared<PlayerNetworkSettings>();
    return m_settings;
}

glm::vec3 PlayerNetwork::AimPosition() const {
    // Without a handler this gives zero, which RemoteUpdate takes as an aim point that hasn't
    // arrived.
    return m_handler ? m_handler->ReceivedAimRotation() : glm::vec3(0.0f);
}

void PlayerNetwork::SetHandler(std::shared_ptr<IPlayerNetworkHandler> handler) {
    // The old handler is detached before it is let go; others may still hold it, and it would go
    // on delivering calls to this avatar.
    if (m_handler) m_handler->SetReceiver(nullptr);
    m_handler = std::move(handler);
    if (m_handler) {
        // The handler may keep the callback longer than the avatar lives. The reference then
        // yields null and the call is dropped.
        engine::Ref<PlayerNetwork> self(this);
        m_handler->SetReceiver([self](const PlayerNetworkCall& call) {
            if (PlayerNetwork* avatar = self.Get()) avatar->ReceiveCall(call);
        });
    }
}

void PlayerNetwork::SetFirstPersonView(engine::GameObject* value) { m_firstPersonView = value; }

FPSMouseLook* PlayerNetwork::LocalMouseLook() const { return GetGameObject()->GetComponent<FPSMouseLook>(); }

::PlayerShooter* PlayerNetwork::PlayerShooter() const { return GetGameObject()->GetComponent<::PlayerShooter>(); }

::PlayerSoundManager* PlayerNetwork::PlayerSoundManager() const {
    // Kept after the first lookup because Update asks for it each frame. While none is found, the
    // search is repeated.
    if (!m_playerSoundManager) m_playerSoundManager = GetGameObject()->GetComponent<::PlayerSoundManager>();
    return m_playerSoundManager.Get();
}

::WeaponObtainer* PlayerNetwork::WeaponObtainer() const { return GetGameObject()->GetComponent<::WeaponObtainer>(); }

FPSController* PlayerNetwork::GetFPSController() const { return GetGameObject()->GetComponent<FPSController>(); }

void PlayerNetwork::Update() {
    if (!m_characterInstantiated) return;
    if (m_isMine)
        LocalUpdate();
    else
        RemoteUpdate();
    // Runs after the branch above so that the local player's sounds follow the movement read in
    // this same frame. For a remote player the state is the one LateUpdate last took from the
    // handler.
    if (::PlayerSoundManager* sounds = PlayerSoundManager()) sounds->CurrentMovementState = m_receivedMovementState;
}

void PlayerNetwork::LocalUpdate() {
    if (const FPSController* movement = GetFPSController()) m_receivedMovementState = movement->movementState;
    if (MinimapPlayer* marker = m_minimapObject.Get()) marker->UpdateParentPosition();
    // The input state is passed on only through the realtime handler; with another kind, or none,
    // this step is skipped.
    if (auto* adapter = dynamic_cast<PlayerNetworkHandlerRealtime*>(m_handler.get())) {
        const LocalInventoryManager* inventory = LocalInventoryManager::Instance();
        const bool reloading = inventory->Reloading;
        // Reloading wins over firing: with the fire button held during a reload, the state sent is
        // Reloading.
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
    // A dead player's avatar stops turning, animating and moving its marker. A missing record
    // doesn't count as dead, so the avatar keeps updating.
    if (record && record->IsDead()) return;
    const glm::vec3 aim = AimPosition();
    // The share of the remaining distance covered in this frame. At 0.02 seconds and a smoother of
    // 10 it is 0.2, so an aim point 5 units away comes 1 unit nearer. A long frame of 0.25 seconds
    // would give 2.5 and overshoot; the cap at 1 lands on the target instead.
    const float factor = std::min(1.0f, engine::Time::deltaTime() * Settings()->PositionSmoother);
    m_smoothAimPos += (aim - m_smoothAimPos) * factor;
    // A zero aim point has not arrived yet: the avatar keeps its heading.
    if (aim != glm::vec3(0.0f)) {
        engine::Transform* transform = GetTransform();
        const glm::vec3 position = transform->Position();
        // Takes the avatar's own height, so the body turns sideways but doesn't tilt when the
        // player aims up or down. The camera below looks at the full point and does tilt.
        const glm::vec3 flat(m_smoothAimPos.x, position.y, m_smoothAimPos.z);
        // A point equal to the own position gives no direction to look in, so the turn is skipped;
        // the camera has the same guard.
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

// Takes over a remote player's movement state and places the name tag. The local avatar returns at
// once, since LocalUpdate reads its state from its own controller.
void PlayerNetwork::LateUpdate() {
    if (!m_characterInstantiated || m_isMine) return;
    if (m_handler) {
        const uint8_t state = m_handler->MovementState();
        m_receivedMovementState = state;
        // State 0 is stored for the animator and sounds but not written to the controller, which
        // keeps its last non-zero state.
        if (FPSController* movement = GetFPSController(); movement && state != 0 && movement->movementState != state) {
            movement->movementState = state;
        }
    }
    ::SoldierAnimator* animator = SoldierAnimator();
    engine::GameObject* tag = PlayerTag();
    if (!animator || !tag) return;
    const glm::vec3 position = GetTransform()->Position();
    // Sideways the tag follows the avatar; its height comes from the character's pivot plus the
    // authored addition, so a pivot at 1.5 with an addition of 0.5 puts it at 2.0.
    m_playerTagPosition =
        glm::vec3(position.x, animator->CharacterLocalYPivot() + Settings()->PlayerTagSpinAddition, position.z);
    tag->GetTransform()->SetPosition(m_playerTagPosition);
}
