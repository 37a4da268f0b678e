#pragma once
// The game's audio outside the characters: the mixer's master and menu-music levels, the menu
// music (played in the main menu, stopped in every other scene) and shared effects, the
// announcer's lines and the in-match sounds. One persistent instance, made in the loading scene.
#include <cstdint>
#include <memory>

#include "core/SingletonComponent.h"
#include "platform/engine/Object.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioMixer.h"
#include "platform/media/AudioSource.h"

class SoundManager : public SingletonComponent<SoundManager> {
public:
    static constexpr const char* kFreezeBipClip = "FreezeBip";
    static constexpr const char* kSoundVolumeKey = "SoundVolume";
    static constexpr const char* kMasterVolume = "MasterVolume";
    static constexpr const char* kMenuMusicVolume = "MenuMusicVolume";

    SoundManager();
    ~SoundManager() override;

    // Mixer levels in dB of a volume from 0 to 1; at most 0.015 both map linearly onto -85..0.
    static float MasterLevel(float volume);
    static float MusicLevel(float volume);

    // Set by the scene before it wakes; an empty in-game source is made on the manager's object.
    engine::Ref<media::AudioSource> MainThemeSource;
    engine::Ref<media::AudioSource> announcerSource;
    engine::Ref<media::AudioSource> inGameSource;
    engine::Ref<media::AudioSource> clickAudioSource;
    std::shared_ptr<media::AudioMixer> MasterMixer = std::make_shared<media::AudioMixer>();

    std::shared_ptr<media::AudioClip> headShot = Clip("HeadShot");
    std::shared_ptr<media::AudioClip> killingSpree = Clip("KillingSpree");
    std::shared_ptr<media::AudioClip> DoubleKill = Clip("DoubleKill");
    std::shared_ptr<media::AudioClip> Hattrick = Clip("Hattrick");
    std::shared_ptr<media::AudioClip> Unstoppable = Clip("Unstoppable");
    std::shared_ptr<media::AudioClip> MonsterKill = Clip("MonsterKill");
    std::shared_ptr<media::AudioClip> MegaKill = Clip("MegaKill");
    std::shared_ptr<media::AudioClip> UltraKill = Clip("UltraKill");
    std::shared_ptr<media::AudioClip> GodLike = Clip("GodLike");
    std::shared_ptr<media::AudioClip> KillNormalDie = Clip("KillNormalDie");
    std::shared_ptr<media::AudioClip> Defuse = Clip("Defuse");
    std::shared_ptr<media::AudioClip> bombDisarm = Clip("BombDisarm");
    std::shared_ptr<media::AudioClip> buySound = Clip("Buy");
    std::shared_ptr<media::AudioClip> cashRegisterSound = Clip("CashRegister");
    std::shared_ptr<media::AudioClip> weaponUpgradeSound = Clip("WeaponUpgrade");
    std::shared_ptr<media::AudioClip> FreezeBeepSound = std::make_shared<media::AudioClip>(kFreezeBipClip, 0.2f);
    std::shared_ptr<media::AudioClip> ctWin = Clip("CTWin");
    std::shared_ptr<media::AudioClip> tWin = Clip("TWin");

    // The saved master volume, 1 (and saved) when missing.
    float MasterVolume() const;
    void SetMasterVolume(float volume);
    void InitializeMainMenuSound(float volume);
    void ChangeMainMenuSound(float volume);

    // 0 headShot to 8 GodLike; any other value, or a missing clip, plays nothing.
    void PlayKillSaySound(int32_t killSay);
    void PlayDieSound();
    void PlayDefuseSound();
    void PlayBombDisarmSound();
    void PlayCashRegisterSound();
    // A one-shot over whatever the in-game source plays.
    void PlayWeaponUpgradeSound();
    void PlayBuySound();
    void PlayFreezeBipSound();
    void PlayWinSound(int32_t team);
    void PlayClickSound();

    media::AudioSource* InGameSource() const { return inGameSource.Get(); }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static std::shared_ptr<media::AudioClip> Clip(const char* name) { return std::make_shared<media::AudioClip>(name); }
    static void Replace(media::AudioSource* source, const std::shared_ptr<media::AudioClip>& clip);
    void OnSceneLoaded(int32_t index);

    int m_sceneListener = 0;
};
