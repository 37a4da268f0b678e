/*
 * Drives a first-person weapon model: it fits clip speeds to the level's timings, runs the timed
 * reload and takes turns between shell systems. Awake looks up the local player's weapon record,
 * Init passes it on to the audio player, and PlayDeploy rebinds it to the weapon being drawn.
 * StartReload plays the clip and starts the EndReload routine, which refills the ammo once its
 * wait is over; StopReload, also reached by disabling the view mid-reload, cancels that routine
 * without a refill.
 */
#include "combat/WeaponView.h"

#include "backend/BackendDataManager.h"
#include "backend/PlayerBackendData.h"
#include "backend/PlayerWeaponData.h"
#include "combat/AmmoData.h"
#include "combat/AnimAudioPlayer.h"
#include "combat/LocalInventoryManager.h"
#include "combat/MuzzleFlashQualiltyApplier.h"
#include "combat/WeaponData.h"
#include "network/GameNetworkManager.h"
#include "network/PlayerNetwork.h"
#include "platform/engine/GameObject.h"

using PlayerService::Data::BackendDataManager;

namespace {

// Null when the animation or the clip is missing, so callers need only one check.
media::AnimationState* StateOf(media::Animation* animation, const std::shared_ptr<media::AnimationClip>& clip) {
    return animation && clip ? animation->State(clip->Name()) : nullptr;
}

}  // namespace

void WeaponView::Awake() {
    if (BackendDataManager* data = BackendDataManager::Instance(); data && _weaponData) {
        if (const auto record = data->LocalPlayerData()) {
            const auto& weapons = record->Weapons();
            // With no record under this ID, _weapon stays unset, and until a deploy binds one the
            // clips fall back to normal speed.
            if (const auto it = weapons.find(_weaponData->ID()); it != weapons.end()) _weapon = it->second;
        }
    }
    // Both renderers are needed, since ClearMaterials restores weapon and arms as a pair.
    if (media::Renderer* weapon = _renderer.Get(); weapon && _armRenderer.Get()) {
        m_savedWeaponMaterials = weapon->SharedMaterials();
        m_savedArmMaterials = _armRenderer.Get()->SharedMaterials();
        m_hasSavedMaterials = true;
    }
}

void WeaponView::OnDisable() { CheckReload(); }

void WeaponView::Init(media::AudioSource* audioSource) {
    m_audioSource = audioSource;
    if (_weaponData && _weaponData->AutoScope()) RegisterSniperFireToAnimation();
    InitMuzzleFlashRenderers();
    InitAnimationAudioPlayer();
}

void WeaponView::InitMuzzleFlashRenderers() { HideMuzzleFlashes(); }

void WeaponView::InitAnimationAudioPlayer() {
    media::Animation* animation = _animation.Get();
    if (!animation) return;
    if (AnimAudioPlayer* player = animation->GetComponent<AnimAudioPlayer>())
        player->Init(_weapon, m_audioSource.Get(), _animationEvents);
}

void WeaponView::CreateAnimationEvents() {
    media::Animation* animation = _animation.Get();
    if (!animation) return;
    for (size_t i = 0; i < _animationEvents.size(); ++i) {
        const CustomAnimationEvent& cue = _animationEvents[i];
        const auto clip = animation->GetClip(cue.AnimClipName);
        // Skips just this cue; later cues keep their own index.
        if (!clip || clip->FrameRate() <= 0.0f) continue;
        // Turns a frame into seconds: frame 15 at 30 frames per second lands at 0.5. The integer
        // is the cue's position in _animationEvents, not the cue itself.
        clip->AddEvent({static_cast<float>(cue.Frame) / clip->FrameRate(), "PlayClip", static_cast<int32_t>(i)});
    }
}

void WeaponView::RegisterSniperFireToAnimation() {
    // Placed at the clip's end. The empty check keeps a second Init, or another view sharing the
    // clip, from adding it twice; a clip that already has an event gets none.
    if (_fireClip && _fireClip->Events().empty()) _fireClip->AddEvent({_fireClip->Length(), "SniperFireEnd", 0});
}

// Speed at which the clip lasts the given time: a 2 second clip over 4 seconds runs at 0.5. Zero
// or negative seconds give normal speed and avoid the division.
float WeaponView::SpeedFor(const media::AnimationClip& clip, float seconds) {
    return seconds > 0.0f ? clip.Length() / seconds : 1.0f;
}

void WeaponView::PlayDeploy(const WeaponPtr& weapon) {
    _weapon = weapon;
    media::Animation* animation = _animation.Get();
    if (AnimAudioPlayer* player = animation ? animation->GetComponent<AnimAudioPlayer>() : nullptr) player->SetWeapon(weapon);
    if (media::AnimationState* deploy = StateOf(animation, _deployClip)) {
        const float deployTime = _weapon && _weapon->LevelData() ? _weapon->LevelData()->DeployTime : 0.0f;
        deploy->speed = SpeedFor(*_deployClip, deployTime);
        animation->Play(deploy->Name());
    }
    // Queued rather than played, so idle follows the deploy clip instead of cutting it off.
    if (_idleClip && animation) animation->PlayQueued(_idleClip->Name());
}

void WeaponView::PlayIdle() {
    if (media::Animation* animation = _animation.Get(); animation && _idleClip) animation->CrossFade(_idleClip->Name());
}

void WeaponView::PlayFire(float seconds) { PlayFireClip(_fireClip, seconds); }

void WeaponView::PlayFireClip(const std::shared_ptr<media::AnimationClip>& clip, float seconds) {
    media::Animation* animation = _animation.Get();
    media::AnimationState* fire = StateOf(animation, clip);
    if (!fire) return;
    // The level's FireRate is used here as seconds per shot and replaces the caller's value: 0.1
    // with a 0.3 second clip gives speed 3.
    if (_weaponData && _weaponData->OverrideFireAnimationTime() && _weapon && _weapon->LevelData())
        seconds = _weapon->LevelData()->FireRate;
    fire->speed = SpeedFor(*clip, seconds);
    // Puts a clip still running from the previous shot back to its start.
    animation->Rewind(fire->Name());
    animation->Play(fire->Name());
}

void WeaponView::PlayReload() {
    media::Animation* animation = _animation.Get();
    media::AnimationState* reload = StateOf(animation, _reloadClip);
    if (!reload) return;
    const float reloadTime = _weapon && _weapon->LevelData() ? _weapon->LevelData()->ReloadTime : 0.0f;
    reload->speed = SpeedFor(*_reloadClip, reloadTime);
    animation->Play(reload->Name());
}

void WeaponView::SetReloading(bool value) {
    // The flag is mirrored in the loadout manager; set both through here so they agree.
    m_reloading = value;
    LocalInventoryManager::Instance()->Reloading = value;
}

void WeaponView::StartReload() {
    PlayReload();
    SetReloading(true);
    // A restart drops the earlier wait, so just one refill happens, a full ReloadTime from now.
    if (m_reloadRoutine.Running()) StopRoutine(m_reloadRoutine);
    m_reloadRoutine = StartRoutine(EndReload());
}

engine::Routine WeaponView::EndReload() {
    // Kept for the wait: a rebind at the next deploy must not change what this reload fills.
    const WeaponPtr weapon = _weapon;
    // The same ReloadTime that PlayReload fits the clip to, so the refill comes as the clip ends.
    // Without level data the wait is zero.
    co_await engine::WaitForSeconds(weapon && weapon->LevelData() ? weapon->LevelData()->ReloadTime : 0.0f);
    if (weapon && weapon->AmmoData()) weapon->AmmoData()->Reload(ReloadTypes::Full, true);
    SetReloading(false);
    // Told last, when the ammo is filled and both reload flags are down.
    if (PlayerNetwork* local = GameNetworkManager::Instance().LocalPlayer()) local->EndPlayerReload();
}

void WeaponView::StopReload() {
    m_reloading = false;
    // The null check lets a cancel from OnDisable go through when there is no loadout manager.
    if (LocalInventoryManager* loadout = LocalInventoryManager::TryInstance()) loadout->Reloading = false;
    if (m_reloadRoutine.Running()) StopRoutine(m_reloadRoutine);
}

void WeaponView::CheckReload() {
    if (m_reloading) StopReload();
}

void WeaponView::ShowMuzzleFlash() {
    if (MuzzleFlashQualiltyApplier* flash = _muzzleFlash.Get()) flash->ShowMuzzleFlash();
    if (_shellSystems.empty()) return;
    // The list is public and may have shrunk since the last flash. Three active systems are used
    // in the order 0, 1, 2, 0.
    if (m_nextShell >= _shellSystems.size()) m_nextShell = 0;
    media::ParticleSystem* shells = _shellSystems[m_nextShell].Get();
    // An inactive system is skipped without moving on, so the next flash tries it again.
    if (shells == nullptr || !shells->IsActiveAndEnabled()) return;
    shells->Emit(1);
    m_nextShell = (m_nextShell + 1) % _shellSystems.size();
}

void WeaponView::HideMuzzleFlashes() {
    if (MuzzleFlashQualiltyApplier* flash = _muzzleFlash.Get()) flash->HideMuzzleFlashes();
}

glm::vec3 WeaponView::GetCurrentMuzzleFlashPosition() const {
    if (const MuzzleFlashQualiltyApplier* flash = _muzzleFlash.Get()) return flash->GetMuzzlePivotPosition();
    // Without a flash object the view's own position stands in.
    return GetTransform()->Position();
}

void WeaponView::ClearMaterials() {
    media::Renderer* weapon = _renderer.Get();
    media::Renderer* arms = _armRenderer.Get();
    if (!weapon || !arms || !m_hasSavedMaterials) return;
    // Arms with a single material or none count as having nothing added, and then the weapon is
    // left alone too.
    if (weapon->SharedMaterials().empty() || arms->SharedMaterials().size() <= 1) return;
    weapon->SetSharedMaterials(m_savedWeaponMaterials);
    arms->SetSharedMaterials(m_savedArmMaterials);
}
