/*
 * Clip events arrive by name at OnAnimationEvent, which passes them to a sound cue, the sniper's
 * re-scope or a shotgun's shell step and ignores other names. Init supplies the weapon, audio
 * source and cue list those handlers read, while InitForShotgun matters only to InsertShell.
 * Handlers test these references at the time of the event, so an absent one skips the step that
 * needs it.
 */
#include "combat/AnimAudioPlayer.h"

#include "backend/PlayerWeaponData.h"
#include "combat/AmmoData.h"
#include "combat/LocalInventoryManager.h"
#include "combat/WeaponViewShotgun.h"
#include "hud/RoomUI.h"
#include "match/RoomController.h"
#include "network/GameNetworkManager.h"
#include "network/PlayerNetwork.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

void AnimAudioPlayer::Init(std::shared_ptr<PlayerService::Data::PlayerWeaponData> weapon, media::AudioSource* audioSource,
                           std::vector<CustomAnimationEvent> cues) {
    m_weapon = std::move(weapon);
    m_audioSource = audioSource;
    m_cues = std::move(cues);
}

void AnimAudioPlayer::InitForShotgun(WeaponViewShotgun* shotgun) { m_shotgun = shotgun; }

void AnimAudioPlayer::OnAnimationEvent(const media::AnimationEvent& event) {
    if (event.functionName == "PlayClip")
        PlayClip(event.intParameter);
    else if (event.functionName == "SniperFireEnd")
        SniperFireEnd();
    else if (event.functionName == "InsertShell")
        InsertShell();
}

void AnimAudioPlayer::PlayClip(int32_t index) {
    // The sign is tested before the cast, because -1 as a size_t would be a huge number. With
    // three cues, 0 to 2 play and 3 is dropped.
    if (index < 0 || static_cast<size_t>(index) >= m_cues.size()) {
        if (!m_badCueLogged)
            engine::LogError("Sound cue " + std::to_string(index) + " of \"" + GetGameObject()->Name() + "\" does not exist");
        m_badCueLogged = true;
        return;
    }
    if (media::AudioSource* source = m_audioSource.Get()) source->PlayOneShot(m_cues[static_cast<size_t>(index)].AudioClip);
}

void AnimAudioPlayer::SniperFireEnd() {
    if (!m_weapon || !m_weapon->AmmoData()) return;
    if (m_weapon->AmmoData()->CurrentAmmoInClip() <= 0) return;
    if (!LocalInventoryManager::Instance()->IsScopeAutoClosed()) return;
    if (RoomUI* screen = RoomController::Instance()->ru.Get()) screen->Aim();
}

void AnimAudioPlayer::InsertShell() {
    WeaponViewShotgun* shotgun = m_shotgun.Get();
    if (!shotgun) return;
    shotgun->ShellReload();
    // Compared after ShellReload, so whatever that call does to the counter is already included.
    if (m_weapon && m_weapon->AmmoData() && m_weapon->LevelData() &&
        m_weapon->AmmoData()->CurrentAmmoInClip() == m_weapon->LevelData()->AmmoPerClip)
        shotgun->EndShellReload();
    if (PlayerNetwork* local = GameNetworkManager::Instance().LocalPlayer()) local->EndPlayerReload();
}
