/*
 * Creates the killcam's screen and camera in one pass and stores the parts in a KillcamManager
 * that must already exist. The audio snapshots come first, then a parentless canvas with four
 * hidden groups: killer card, spectating controls, spawn timer and frozen frame. The camera is an
 * object of its own outside the canvas; its follow script is given the frozen frame's raw image,
 * which links the two.
 */
#include "boot/KillcamTemplates.h"

#include <memory>

#include "match/KillcamFollowCamera.h"
#include "match/KillcamManager.h"
#include "menu/WeaponViewCameraTemplate.h"
#include "platform/engine/GameObject.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioMixer.h"
#include "platform/media/AudioMixerSnapshot.h"
#include "platform/media/AudioSource.h"
#include "platform/media/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widgets.h"
#include "services/SoundManager.h"

namespace KillcamTemplates {

namespace {

ui::Text* TextOf(const char* name, engine::GameObject* parent) {
    return ui::Widgets::Create(name, parent)->AddComponent<ui::Text>();
}

ui::Image* ImageOf(const char* name, engine::GameObject* parent) {
    return ui::Widgets::Create(name, parent)->AddComponent<ui::Image>();
}

}  // namespace

void Compose(KillcamManager& killcam) {
    // The game's mix when the loading scene left its sound manager, else one of the match's own.
    SoundManager* sound = SoundManager::TryInstance();
    // The mixer is chosen once so that both snapshots refer to the same one. A mixer made here is
    // new on each call and separate from the game's.
    const auto mixer = sound ? sound->MasterMixer : std::make_shared<media::AudioMixer>();
    killcam._normal = std::make_shared<media::AudioMixerSnapshot>(mixer, "Normal");
    killcam._killCam = std::make_shared<media::AudioMixerSnapshot>(mixer, "Killcam");
    killcam._viewCameraTemplate = WeaponViewCameraTemplate::kName;

    engine::GameObject* canvas = ui::Widgets::Create("KillcamCanvas");
    engine::GameObject* card = ui::Widgets::Create("KillerCard", canvas, false);
    killcam._parent = card;
    // The backgrounds are lists because a side can have several: two images for the enemy team,
    // one for the player's own.
    killcam._enemyTeamBackgrounds = {ImageOf("EnemyBackground", card), ImageOf("EnemyNameBackground", card)};
    killcam._myTeamBackgrounds = {ImageOf("OwnBackground", card)};
    killcam._killerDisplayNames = {TextOf("KillerName", card), TextOf("KillerNameSmall", card)};
    killcam._killerFlag = ImageOf("KillerFlag", card);
    killcam._killerLevel = TextOf("KillerLevel", card);
    killcam._killerTotalKill = TextOf("KillerTotalKill", card);
    killcam._killerKillCountToYou = TextOf("KillerKillsToYou", card);
    killcam._yourKillCountToKiller = TextOf("YourKillsToKiller", card);
    killcam._damageGiven = TextOf("DamageGiven", card);
    killcam._damageTaken = TextOf("DamageTaken", card);
    killcam._weaponName = TextOf("WeaponName", card);
    killcam._weaponSkinName = TextOf("WeaponSkinName", card);
    killcam._weaponLevel = TextOf("WeaponLevel", card);

    engine::GameObject* controls = ui::Widgets::Create("SpectatingControls", canvas, false);
    killcam._controlPanel = controls;
    // Both listeners keep this reference and test it on each click, so a click after the manager
    // has gone does nothing.
    const engine::Ref<KillcamManager> self(&killcam);
    ui::Widgets::Create("Next", controls)->AddComponent<ui::Button>()->AddClickListener([self] {
        if (self) self->NextPlayer();
    });
    ui::Widgets::Create("Previous", controls)->AddComponent<ui::Button>()->AddClickListener([self] {
        if (self) self->PreviousPlayer();
    });
    ui::Text* watched = TextOf("WatchingPlayer", controls);
    // Disables the text component, not its object, so showing the controls panel does not reveal
    // the name until the text is enabled too.
    watched->SetEnabled(false);
    killcam._watchingPlayerDisplayName = watched;

    engine::GameObject* timer = ui::Widgets::Create("SpawnTimer", canvas, false);
    killcam._spawnTimerParent = timer;
    killcam._spawnTimerText = TextOf("Seconds", timer);
    killcam._spawnTimerFillImage = ImageOf("Fill", timer);

    engine::GameObject* frozen = ui::Widgets::Create("FrozenFrame", canvas, false);
    // Awake once, then put away until the killcam or spectating needs it.
    engine::GameObject* cameraObject = engine::GameObject::Create("KillcamCamera");
    cameraObject->AddComponent<media::Camera>();
    auto* follow = cameraObject->AddComponent<KillcamFollowCamera>();
    follow->_audioSource = cameraObject->AddComponent<media::AudioSource>();
    follow->_flyEffect = std::make_shared<media::AudioClip>("KillcamFly", 0.8f);
    follow->_snapShotEffect = std::make_shared<media::AudioClip>("KillcamShutter", 0.4f);
    // The raw image sits on the hidden FrozenFrame object, so it stays unseen until that object is
    // activated.
    follow->_rawImageForRender = frozen->AddComponent<ui::RawImage>();
    killcam._killCamFollowCamera = follow;
    // Comes after the follow script has its sounds and image. The manager already holds the
    // script, so it can reach the object again while it is inactive.
    cameraObject->SetActive(false);
}

}  // namespace KillcamTemplates
