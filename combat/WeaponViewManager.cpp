#include "combat/WeaponViewManager.h"

#include "backend/PlayerWeaponData.h"
#include "combat/LocalInventoryManager.h"
#include "combat/WeaponData.h"
#include "combat/WeaponSkinData.h"
#include "combat/WeaponView.h"
#include "combat/WeaponViewSettings.h"
#include "combat/WeaponsSettings.h"
#include "core/EventManager.h"
#include "core/Settings.h"
#include "core/events/EventAimChange.h"
#include "core/events/EventIlvulnerability.h"
#include "core/events/EventPlayerShoot.h"
#include "core/events/EventStartWeaponSwitch.h"
#include "core/events/EventTryReload.h"
#include "match/PlayerStatManager.h"
#include "match/PlayerStats.h"
#include "network/GameNetworkManager.h"
#include "network/PlayerNetwork.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"

void WeaponViewManager::Init() {
    if (m_initialised) return;
    m_audioSource = GetComponent<media::AudioSource>();
    if (!m_audioSource) m_audioSource = GetGameObject()->AddComponent<media::AudioSource>();
    m_audioSource->SetPriority(0);
    m_initialised = true;
}

void WeaponViewManager::OnEnable() {
    EventManager::RegisterHandler<EventStartWeaponSwitch>(this, &WeaponViewManager::OnWeaponSwitchStarted);
    EventManager::RegisterHandler<EventPlayerShoot>(this, &WeaponViewManager::OnPlayerShoot);
    EventManager::RegisterHandler<EventIlvulnerability>(this, &WeaponViewManager::OnIlvulnerability);
}

void WeaponViewManager::OnDisable() {
    EventManager::UnregisterHandler<EventStartWeaponSwitch>(this, &WeaponViewManager::OnWeaponSwitchStarted);
    EventManager::UnregisterHandler<EventPlayerShoot>(this, &WeaponViewManager::OnPlayerShoot);
    EventManager::UnregisterHandler<EventIlvulnerability>(this, &WeaponViewManager::OnIlvulnerability);
}

WeaponView* WeaponViewManager::GetWeapon(const std::shared_ptr<WeaponData>& definition) {
    if (!definition) return nullptr;
    if (const auto it = m_views.find(definition->ID()); it != m_views.end() && it->second) return it->second.Get();
    engine::Transform* parent = _weaponsParent ? _weaponsParent.Get() : GetTransform();
    engine::GameObject* made = GetWorld().Instantiate(definition->FPSTemplate(), glm::vec3(0.0f), glm::quat(1, 0, 0, 0), parent);
    WeaponView* view = made ? made->GetComponentInChildren<WeaponView>(true) : nullptr;
    if (!view) {
        engine::LogError("Weapon " + std::to_string(definition->ID()) + " has no first-person view");
        if (made) engine::Destroy(made);
        return nullptr;
    }
    made->GetTransform()->SetLocalPosition(glm::vec3(0.0f));
    m_views[definition->ID()] = view;
    view->Init(m_audioSource.Get());
    view->CreateAnimationEvents();
    return view;
}

WeaponView* WeaponViewManager::EquippedView() const {
    if (!m_equippedData) return nullptr;
    const auto it = m_views.find(m_equippedData->ID());
    return it == m_views.end() ? nullptr : it->second.Get();
}

const WeaponViewSettings& WeaponViewManager::TargetWeaponViewSettings() const {
    if (m_equippedData && m_equippedData->WeaponViewSettings()) return *m_equippedData->WeaponViewSettings();
    if (_defaultViewSettings) return *_defaultViewSettings;
    static const WeaponViewSettings kDefaults{};  // a constant: the constructor defaults
    return kDefaults;
}

glm::vec3 WeaponViewManager::GetMuzzleFlashPosition() const {
    const WeaponView* view = EquippedView();
    return view ? view->GetCurrentMuzzleFlashPosition() : glm::vec3(0.0f);
}

void WeaponViewManager::OnWeaponSwitchStarted(EventStartWeaponSwitch& message) {
    if (m_views.empty()) Init();
    const WeaponPtr weapon = message.PlayerWeaponData();
    if (LocalInventoryManager* loadout = LocalInventoryManager::Instance()) loadout->IsAiming = false;
    const auto& catalog = weapon ? weapon->CatalogWeapon() : nullptr;
    std::shared_ptr<WeaponData> definition = catalog ? catalog->WeaponData : nullptr;
    if (!definition && weapon) definition = Settings<WeaponsSettings>::Instance().GetWeapon(weapon->WeaponId());
    WeaponView* view = GetWeapon(definition);
    if (!view) return;
    view->HideMuzzleFlashes();
    if (WeaponView* old = EquippedView(); old && old != view) {
        old->GetGameObject()->SetActive(false);
        old->GetTransform()->SetLocalPosition(m_restPosition);
    }
    view->GetGameObject()->SetActive(true);
    view->PlayDeploy(weapon);
    m_equippedWeapon = weapon;
    m_equippedData = definition;
    m_restPosition = view->GetTransform()->LocalPosition();
    if (m_invulnerable) {
        if (media::MeshEffect* arm = m_armEffect.Get()) arm->Retarget(view->ArmRenderer());
        if (media::MeshEffect* effect = m_weaponEffect.Get()) effect->Retarget(view->Renderer());
    } else {
        view->ClearMaterials();
    }
    DressView(*view);
}

void WeaponViewManager::DressView(WeaponView& view) const {
    if (!m_equippedData || !m_equippedWeapon || m_equippedData->SlotType() == SlotTypes::Special) return;
    const auto skin = Settings<WeaponsSettings>::Instance().GetSkin(m_equippedWeapon->WeaponId(), m_equippedWeapon->SkinId());
    if (!skin) return;
    PlayerTeam team = PlayerTeam::None;
    if (PlayerStatManager* stats = PlayerStatManager::Instance())
        if (PlayerStats* local = stats->LocalPlayerStats()) team = local->PlayerTeamValue();
    skin->ApplySkinToRenderer(view.ArmRenderer(), view.Renderer(), ViewType::FirstPerson, team);
}

void WeaponViewManager::OnPlayerShoot(EventPlayerShoot& message) {
    if (!message.ShootData().IsLocal()) return;
    WeaponView* view = EquippedView();
    if (!view) return;
    view->PlayFire(0.0f);
    view->ShowMuzzleFlash();
    if (view->Reloading()) view->StopReload();
}

void WeaponViewManager::StartReload() {
    EventManager::Send(EventTryReload::Create());
    LocalInventoryManager* loadout = LocalInventoryManager::Instance();
    if (!loadout || !loadout->CanReload()) return;
    loadout->IsAiming = false;
    EventManager::Send(EventAimChange::Create(false));
    PlayerNetwork* local = GameNetworkManager::Instance().LocalPlayer();
    WeaponView* view = EquippedView();
    if (!local || !view || !view->GetGameObject()->ActiveInHierarchy()) return;
    view->StartReload();
    local->StartPlayerReload();
}

void WeaponViewManager::PlayBombPlant(float seconds) {
    if (WeaponView* view = EquippedView()) view->PlayFire(seconds);
}

void WeaponViewManager::StopBombPlant() {
    if (WeaponView* view = EquippedView()) view->PlayIdle();
}

media::MeshEffect* WeaponViewManager::MakeEffect(const char* name) const {
    engine::World& world = GetWorld();
    engine::GameObject* made = world.GetPrefabs().Has(_ilvulEffectPrefab) ? world.Instantiate(_ilvulEffectPrefab) : nullptr;
    if (!made) made = world.CreateGameObject(name);
    media::MeshEffect* effect = made->GetComponentInChildren<media::MeshEffect>(true);
    return effect ? effect : made->AddComponent<media::MeshEffect>();
}

void WeaponViewManager::TrySpawnIlvulEffect() {
    if (m_armEffect) return;
    m_armEffect = MakeEffect("ArmEffect");
    m_weaponEffect = MakeEffect("WeaponEffect");
}

void WeaponViewManager::OnIlvulnerability(EventIlvulnerability& message) {
    if (!message.IsLocal()) return;
    TrySpawnIlvulEffect();
    m_invulnerable = message.IsOn();
    if (m_invulnerable) return;
    if (media::MeshEffect* effect = m_weaponEffect.Get()) effect->GetGameObject()->SetActive(false);
    if (media::MeshEffect* arm = m_armEffect.Get()) arm->GetGameObject()->SetActive(false);
    if (WeaponView* view = EquippedView()) {
        view->ClearMaterials();
        DressView(*view);
    }
}

void WeaponViewManager::Update() {
    WeaponView* view = EquippedView();
    if (!view) return;
    if (media::Camera* weaponCamera = _weaponCamera.Get())
        if (const media::Camera* main = _mainCamera.Get()) weaponCamera->SetFieldOfView(main->FieldOfView());
    const LocalInventoryManager* loadout = LocalInventoryManager::Instance();
    if (loadout && loadout->IsAiming) {
        if (m_equippedData && m_equippedData->AimType() == AimTypes::Scope)
            view->GetTransform()->SetLocalPosition(view->OffScreenWeaponPosition);
    } else {
        view->GetTransform()->SetLocalPosition(m_restPosition);
    }
}
