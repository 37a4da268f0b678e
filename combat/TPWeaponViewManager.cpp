/*
 * Keeps one character's weapon models as others see them. GetView builds a model hidden the first
 * time its id is asked for and caches it; SwitchWeapon and SetWeapon make a cached model the
 * equipped one, show it and dress it in a skin. The fire, reload, muzzle and hand-target methods
 * then act on the equipped model and cope with there being none. Awake has to run before the first
 * GetView, because every model made is handed the audio source found there.
 */
#include "combat/TPWeaponViewManager.h"

#include "backend/PlayerWeaponData.h"
#include "combat/PlayerInventory.h"
#include "combat/TPWeaponView.h"
#include "combat/WeaponData.h"
#include "combat/WeaponSkinData.h"
#include "combat/WeaponsSettings.h"
#include "core/Settings.h"
#include "match/PlayerStatManager.h"
#include "match/PlayerStats.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"

void TPWeaponViewManager::Awake() {
    m_audioSource = GetComponent<media::AudioSource>();
    if (!m_audioSource) m_audioSource = GetGameObject()->AddComponent<media::AudioSource>();
}

void TPWeaponViewManager::InitPlayerStats(PlayerStats* stats) {
    // Keeps the id instead of the pointer, so SwitchWeapon looks the stats up afresh each time and
    // skips the skin when the player is no longer found. Null clears the id.
    m_statsPlayerId = stats ? std::optional<int32_t>(stats->PlayerId()) : std::nullopt;
}

TPWeaponView* TPWeaponViewManager::GetView(uint8_t weaponId) {
    // An entry whose reference has become empty counts as absent: the model is built again and
    // replaces the entry.
    if (const auto it = m_views.find(weaponId); it != m_views.end() && it->second) return it->second.Get();
    if (!Settings<WeaponsSettings>::IsLoaded()) {
        // The three failures below share this memory of the last id that failed, so asking for the
        // same id repeatedly logs one line.
        if (m_lastMissingView != weaponId)
            engine::LogError("No weapon roster for the third-person model of " + std::to_string(weaponId));
        m_lastMissingView = weaponId;
        return nullptr;
    }
    const auto definition = Settings<WeaponsSettings>::Instance().GetWeapon(weaponId);
    if (!definition) {
        if (m_lastMissingView != weaponId)
            engine::LogError("No weapon " + std::to_string(weaponId) + " for a third-person model");
        m_lastMissingView = weaponId;
        return nullptr;
    }
    engine::Transform* parent = definition->WeaponType() == WeaponTypes::Melee ? _meleeParent.Get() : _weaponsParent.Get();
    // With the chosen parent unset, the model hangs directly under this object.
    if (!parent) parent = GetTransform();
    engine::GameObject* made = GetWorld().Instantiate(definition->TPSTemplate(), glm::vec3(0.0f), glm::quat(1, 0, 0, 0), parent);
    TPWeaponView* view = made ? made->GetComponentInChildren<TPWeaponView>(true) : nullptr;
    if (!view) {
        // A prefab without a view is of no use here; left alone, another copy would pile up under
        // the parent with every request.
        if (made) engine::Destroy(made);
        if (m_lastMissingView != weaponId) engine::LogError("Weapon " + std::to_string(weaponId) + " has no third-person model");
        m_lastMissingView = weaponId;
        return nullptr;
    }
    made->GetTransform()->SetLocalPosition(glm::vec3(0.0f));
    // Made hidden: the switch shows it, unless the player is dead.
    made->SetActive(false);
    m_views[weaponId] = view;
    view->SetAudioSource(m_audioSource.Get());
    view->HideMuzzleFlashes();
    return view;
}

std::shared_ptr<WeaponSkinData> TPWeaponViewManager::SkinOrDefault(int32_t weaponId, int32_t skinId) {
    WeaponsSettings& settings = Settings<WeaponsSettings>::Instance();
    // A peer's skin id is outside data: one we lack gets the weapon's default look, logged once
    // while the same pair repeats.
    const std::pair<int32_t, int32_t> asked{weaponId, skinId};
    // Say skin 5 of weapon 8 is missing: the first call looks it up, remembers the pair and
    // returns skin 0; a repeat goes straight to skin 0.
    if (m_lastMissingSkin != asked) {
        if (auto skin = settings.GetSkin(weaponId, skinId)) return skin;
        m_lastMissingSkin = asked;
    }
    return skinId == 0 ? nullptr : settings.GetSkin(weaponId, 0);
}

void TPWeaponViewManager::ApplySkinToEquipped(int32_t weaponId, int32_t skinId) {
    TPWeaponView* view = m_equipped.Get();
    if (!view) return;
    // Without even a default skin the renderers keep the materials they have.
    if (const auto skin = SkinOrDefault(weaponId, skinId)) skin->ApplySkinToRenderer(view->Renderers(), ViewType::ThirdPerson);
}

void TPWeaponViewManager::SwitchWeapon(uint8_t weaponId, bool playerKilled) {
    // Hidden before the new model is chosen, so for a dead player nothing is left showing, even
    // when the weapon stays the same.
    if (TPWeaponView* old = m_equipped.Get()) old->GetGameObject()->SetActive(false);
    m_equipped = GetView(weaponId);
    TPWeaponView* view = m_equipped.Get();
    if (view && !playerKilled) {
        view->GetGameObject()->SetActive(true);
        view->DoDeployProcedures();
    }
    if (!m_statsPlayerId) return;
    PlayerStats* stats = PlayerStatManager::Instance()->TryFind(*m_statsPlayerId);
    if (!stats) return;
    // Has to come before EquippedWeapon is read below, so that the skin is taken after the
    // inventory has heard of the switch.
    if (!stats->IsLocal()) stats->Inventory().WeaponSwitched(weaponId);
    const auto equipped = stats->Inventory().EquippedWeapon();
    if (!equipped) return;
    const auto definition = Settings<WeaponsSettings>::Instance().GetWeapon(equipped->WeaponId());
    if (!definition || definition->SlotType() == SlotTypes::Special) return;
    // Also done for a dead player's hidden model, which is then already dressed when it is shown.
    ApplySkinToEquipped(equipped->WeaponId(), equipped->SkinId());
}

void TPWeaponViewManager::SetWeapon(int32_t weaponId, int32_t skinId) {
    TPWeaponView* view = GetView(static_cast<uint8_t>(weaponId));
    // Unlike SwitchWeapon, this leaves the model visible when the same weapon is chosen again.
    if (TPWeaponView* old = m_equipped.Get(); old && old != view) old->GetGameObject()->SetActive(false);
    m_equipped = view;
    if (!view) return;
    // Dressed before it is activated, so the model does not appear in its previous skin.
    ApplySkinToEquipped(weaponId, skinId);
    view->GetGameObject()->SetActive(true);
    view->DoDeployProcedures();
}

uint8_t TPWeaponViewManager::ApplySkin(const WeaponSkinData& skin) {
    if (TPWeaponView* view = m_equipped.Get()) skin.ApplySkinToRenderer(view->Renderers(), ViewType::ThirdPerson);
    return skin.Index();
}

void TPWeaponViewManager::HideAllWeapons() {
    // The equipped model stays equipped, so SetCurrentWeaponVisibility can bring it back.
    for (const auto& [id, view] : m_views)
        if (view) view->GetGameObject()->SetActive(false);
}

void TPWeaponViewManager::SetCurrentWeaponVisibility(bool visible) {
    TPWeaponView* view = m_equipped.Get();
    if (!view) return;
    view->GetGameObject()->SetActive(visible);
    view->HideMuzzleFlashes();
}

void TPWeaponViewManager::DoFireProcedures() {
    // Counted before the model is checked, so a shot counts even with nothing equipped.
    ++m_fireProcedures;
    if (TPWeaponView* view = m_equipped.Get()) view->DoFireProcedures();
}

void TPWeaponViewManager::DoReloadProcedures() {
    if (TPWeaponView* view = m_equipped.Get()) view->DoReloadProcedures();
}

glm::vec3 TPWeaponViewManager::GetMuzzleFlashPosition() const {
    const TPWeaponView* view = m_equipped.Get();
    return view ? view->GetCurrentMuzzleFlashPosition() : GetTransform()->Position();
}

glm::vec3 TPWeaponViewManager::GetMuzzleFlashForward() const {
    const TPWeaponView* view = m_equipped.Get();
    return view ? view->GetCurrentMuzzleFlashForward() : GetTransform()->Up();
}

TPWeaponView* TPWeaponViewManager::EquippedWeapon() {
    if (!m_equipped) m_equipped = GetView(_defaultWeaponId);
    return m_equipped.Get();
}

const std::shared_ptr<WeaponData>* TPWeaponViewManager::EquippedWeaponData() {
    TPWeaponView* view = EquippedWeapon();
    // Points at the view's own member, so the result must not be kept longer than the model lives.
    return view ? &view->WeaponData() : nullptr;
}

const std::shared_ptr<WeaponData>* TPWeaponViewManager::CurrentWeaponData() const {
    const TPWeaponView* view = m_equipped.Get();
    return view ? &view->WeaponData() : nullptr;
}

ThirdPersonIKHolder TPWeaponViewManager::CurrentIKHolder() {
    TPWeaponView* view = m_equipped.Get();
    return view ? view->IKHolder() : ThirdPersonIKHolder{};
}
