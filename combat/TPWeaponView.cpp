/*
 * Shows and sounds a third-person weapon: placement, fire sound and a muzzle flash that steps
 * through a list of renderers. Init comes first, as it supplies the audio source and turns the
 * flashes off. m_flashIndex links the firing side with the muzzle queries, which read the renderer
 * it points to.
 */
#include "combat/TPWeaponView.h"

#include "combat/WeaponData.h"
#include "core/Settings.h"
#include "platform/engine/GameObject.h"

void TPWeaponView::Init(media::AudioSource* audioSource) {
    m_audioSource = audioSource;
    HideMuzzleFlashes();
}

// The loop does not stop at a match, so with two entries of the same type the later one decides.
void TPWeaponView::ApplyView() {
    if (ViewDatas.empty() || !Settings<WeaponsSettings>::IsLoaded()) return;
    const auto type = Settings<WeaponsSettings>::Instance().CurrentWeaponViewType;
    for (const auto& data : ViewDatas) {
        if (data.Type != type) continue;
        GetTransform()->SetLocalPosition(data.LocalPosition);
        GetTransform()->SetLocalRotation(data.LocalRotation);
        GetTransform()->SetLocalScale(data.LocalScale);
    }
}

void TPWeaponView::PlaySound(const std::shared_ptr<media::AudioClip>& clip) {
    if (media::AudioSource* source = m_audioSource.Get(); source && clip) source->PlayOneShot(clip);
}

// The sound does not depend on the flash: a melee weapon skips the flash but is still heard.
void TPWeaponView::DoFireProcedures() {
    ShowMuzzleFlash();
    PlaySound(_fireSound);
}

void TPWeaponView::ShowMuzzleFlash() {
    if (!GetGameObject()->ActiveInHierarchy()) return;
    if (_weaponData && _weaponData->WeaponType() == WeaponTypes::Melee) return;
    // A stopped routine has not advanced the index, so a shot during a flash lights the same
    // renderer again and the new routine turns it off.
    if (m_flashRoutine.Running()) StopRoutine(m_flashRoutine);
    m_flashRoutine = StartRoutine(MuzzleFlash());
}

engine::Routine TPWeaponView::MuzzleFlash() {
    if (_muzzleFlashRenderers.empty()) {
        co_await engine::WaitForSeconds(0.1f);
        co_return;
    }
    if (m_flashIndex >= static_cast<int32_t>(_muzzleFlashRenderers.size())) m_flashIndex = 0;
    // A copy, so the renderer lit here is the one turned off after the wait, and a destroyed one
    // is skipped.
    const engine::Ref<media::MeshRenderer> flash = _muzzleFlashRenderers[static_cast<size_t>(m_flashIndex)];
    if (media::MeshRenderer* renderer = flash.Get()) renderer->SetEnabled(true);
    co_await engine::WaitForSeconds(kFlashTime);
    if (media::MeshRenderer* renderer = flash.Get()) renderer->SetEnabled(false);
    // With three renderers the index runs 0, 1, 2, 0.
    m_flashIndex = (m_flashIndex + 1) % static_cast<int32_t>(_muzzleFlashRenderers.size());
}

void TPWeaponView::HideMuzzleFlashes() {
    for (const auto& flash : _muzzleFlashRenderers)
        if (media::MeshRenderer* renderer = flash.Get()) renderer->SetEnabled(false);
}

// Between shots the index already names the renderer of the next flash. Without a live one, the
// weapon's own position is used.
glm::vec3 TPWeaponView::GetCurrentMuzzleFlashPosition() const {
    if (m_flashIndex < static_cast<int32_t>(_muzzleFlashRenderers.size()))
        if (const media::MeshRenderer* renderer = _muzzleFlashRenderers[static_cast<size_t>(m_flashIndex)].Get())
            return renderer->GetTransform()->Position();
    return GetTransform()->Position();
}

glm::vec3 TPWeaponView::GetCurrentMuzzleFlashForward() const {
    // The flash's up axis serves as the muzzle direction.
    if (m_flashIndex < static_cast<int32_t>(_muzzleFlashRenderers.size()))
        if (const media::MeshRenderer* renderer = _muzzleFlashRenderers[static_cast<size_t>(m_flashIndex)].Get())
            return renderer->GetTransform()->Up();
    return GetTransform()->Up();
}

std::vector<media::Renderer*> TPWeaponView::Renderers() const {
    std::vector<media::Renderer*> out;
    for (const auto& renderer : _renderers)
        if (renderer) out.push_back(renderer.Get());
    return out;
}
