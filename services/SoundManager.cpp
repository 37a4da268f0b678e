/*
 * Turns volumes into mixer levels and starts clips on shared sources. Awake settles the single
 * instance, fills in a missing source and mixer and subscribes to scene loads; OnDestroy ends that
 * subscription. Most play methods go through Replace, so a new sound on a source cuts off the one
 * before it. The master volume is kept in the preferences, while the menu-music volume is only
 * passed to the mixer.
 */
#include "services/SoundManager.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/World.h"

namespace {

constexpr int32_t kMainMenuSceneIndex = 2;
constexpr float kLowVolume = 0.015f;

}  // namespace

SoundManager::SoundManager() = default;
SoundManager::~SoundManager() = default;

// A volume of 0 gives -85 and 0.015 gives -83.725; the upper branch begins near -29.55 and ends at
// 0 for full volume.
float SoundManager::MasterLevel(float volume) {
    if (volume <= kLowVolume) return 85.0f * volume - 85.0f;
    return 30.0f * volume - 30.0f;
}

// Equal to MasterLevel up to 0.015, then 10 lower: 0.5 gives -25 and 1 gives -10.
float SoundManager::MusicLevel(float volume) {
    if (volume <= kLowVolume) return 85.0f * volume - 85.0f;
    return 30.0f * volume - 40.0f;
}

void SoundManager::Awake() {
    InitSingleton(this, true);
    // A second instance stops here, before it adds a source or a listener of its own.
    if (Instance() != this) return;
    if (!inGameSource) inGameSource = GetGameObject()->GetComponent<media::AudioSource>();
    if (!inGameSource) inGameSource = GetGameObject()->AddComponent<media::AudioSource>();
    if (!MasterMixer) MasterMixer = std::make_shared<media::AudioMixer>();
    m_sceneListener = GetGameObject()->GetWorld().Scenes().AddSceneLoadedListener(
        [this](int32_t index, const std::string&) { OnSceneLoaded(index); });
    // Without the low-volume mapping: the options apply the exact level later.
    MasterMixer->SetFloat(kMasterVolume, 30.0f * MasterVolume() - 30.0f);
}

void SoundManager::OnDestroy() {
    // The listener captures this, so it has to go before the object does; 0 means Awake never
    // registered one.
    if (m_sceneListener != 0) GetGameObject()->GetWorld().Scenes().RemoveSceneLoadedListener(m_sceneListener);
    m_sceneListener = 0;
}

void SoundManager::OnSceneLoaded(int32_t index) {
    media::AudioSource* music = MainThemeSource.Get();
    if (!music) return;
    music->Stop();
    if (index == kMainMenuSceneIndex) music->PlayClip();
}

float SoundManager::MasterVolume() const {
    // Despite being const, the first read stores the default.
    if (!engine::Prefs::HasKey(kSoundVolumeKey)) engine::Prefs::SetFloat(kSoundVolumeKey, 1.0f);
    const float volume = engine::Prefs::GetFloat(kSoundVolumeKey, 1.0f);
    // A damaged preference must not reach the mixer as not-a-number.
    return std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
}

void SoundManager::SetMasterVolume(float volume) {
    // Checked before the clamp, because std::clamp returns not-a-number unchanged.
    if (!std::isfinite(volume)) return;
    volume = std::clamp(volume, 0.0f, 1.0f);
    MasterMixer->SetFloat(kMasterVolume, MasterLevel(volume));
    engine::Prefs::SetFloat(kSoundVolumeKey, volume);
}

void SoundManager::InitializeMainMenuSound(float volume) { ChangeMainMenuSound(volume); }

void SoundManager::ChangeMainMenuSound(float volume) {
    if (!std::isfinite(volume)) return;
    MasterMixer->SetFloat(kMenuMusicVolume, MusicLevel(std::clamp(volume, 0.0f, 1.0f)));
}

void SoundManager::Replace(media::AudioSource* source, const std::shared_ptr<media::AudioClip>& clip) {
    // Returns before Stop, so a missing clip does not silence what is playing.
    if (!source || !clip) return;
    source->Stop();
    source->SetClip(clip);
    source->PlayClip();
}

void SoundManager::PlayKillSaySound(int32_t killSay) {
    // The position is the killSay number, so 2 plays DoubleKill; reordering changes what callers
    // hear.
    const std::shared_ptr<media::AudioClip>* clips[] = {&headShot, &killingSpree, &DoubleKill, &Hattrick, &Unstoppable,
                                                        &MonsterKill, &MegaKill, &UltraKill, &GodLike};
    if (killSay < 0 || killSay >= static_cast<int32_t>(std::size(clips))) return;
    Replace(announcerSource.Get(), *clips[killSay]);
}

void SoundManager::PlayDieSound() { Replace(announcerSource.Get(), KillNormalDie); }
void SoundManager::PlayDefuseSound() { Replace(announcerSource.Get(), Defuse); }
void SoundManager::PlayBombDisarmSound() { Replace(inGameSource.Get(), bombDisarm); }
void SoundManager::PlayCashRegisterSound() { Replace(inGameSource.Get(), cashRegisterSound); }

void SoundManager::PlayWeaponUpgradeSound() {
    if (media::AudioSource* source = inGameSource.Get(); source && weaponUpgradeSound) source->PlayOneShot(weaponUpgradeSound);
}

void SoundManager::PlayBuySound() { Replace(inGameSource.Get(), buySound); }
void SoundManager::PlayFreezeBipSound() { Replace(inGameSource.Get(), FreezeBeepSound); }
void SoundManager::PlayWinSound(int32_t /*team*/) {}
void SoundManager::PlayClickSound() {}
