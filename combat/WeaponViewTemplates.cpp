/*
 * Registers a builder for each roster weapon's first-person and third-person template, unless that
 * name is already taken. Clips, sounds and material names are worked out once at registration and
 * captured by the builder, so the objects built from one template share them. The first-person
 * path takes clip lengths from the catalog or the defaults, makes the clips, then builds a model
 * with body, arms and the view class that suits the weapon type. The third-person path builds a
 * simpler object with sounds, a body and hand targets.
 */
#include "combat/WeaponViewTemplates.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "backend/BackendDataManager.h"
#include "backend/CatalogWeaponData.h"
#include "combat/AnimAudioPlayer.h"
#include "combat/MuzzleFlashQualiltyApplier.h"
#include "combat/TPWeaponView.h"
#include "combat/WeaponData.h"
#include "combat/WeaponSkinData.h"
#include "combat/WeaponView.h"
#include "combat/WeaponViewC4.h"
#include "combat/WeaponViewShotgun.h"
#include "combat/WeaponsSettings.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/media/Animation.h"
#include "platform/media/AudioClip.h"
#include "platform/media/MeshRenderer.h"
#include "platform/media/SkinnedMeshRenderer.h"

namespace {

using Clip = std::shared_ptr<media::AnimationClip>;

// Share of the shell clip that has played when the shell goes in; AddView turns it into a frame
// number.
constexpr float kShellFrameShare = 0.4f;
constexpr const char* kArmsMaterial = "materials/hands/arms";

// The weapon's own clip timings: its first catalog level's, where the catalog has the weapon.
struct Timings {
    float Deploy = WeaponViewTemplates::kDeployTime;
    float Reload = WeaponViewTemplates::kReloadTime;
    float Fire = WeaponViewTemplates::kFireTime;
};

// Starts from the defaults and replaces only what the catalog supplies. The shotgun's per-shell
// reload default is set first, so it also holds on the early returns: no data manager, no catalog
// entry, no levels or an empty first level.
Timings TimingsOf(const WeaponData& weapon) {
    Timings timings;
    if (weapon.WeaponType() == WeaponTypes::Shotgun) timings.Reload = WeaponViewTemplates::kShellTime;
    PlayerService::Data::BackendDataManager* data = PlayerService::Data::BackendDataManager::Instance();
    if (!data) return timings;
    const auto it = data->WeaponCatalogItems().find(weapon.ID());
    if (it == data->WeaponCatalogItems().end() || !it->second || it->second->Levels.empty()) return timings;
    const auto& level = it->second->Levels.begin()->second;
    if (!level) return timings;
    // A level that leaves a time out (0) keeps the default.
    if (level->DeployTime > 0.0f) timings.Deploy = level->DeployTime;
    if (level->ReloadTime > 0.0f) timings.Reload = level->ReloadTime;
    // FireRate is used directly as the fire clip's length, so a larger value means a longer clip.
    if (level->FireRate > 0.0f) timings.Fire = level->FireRate;
    return timings;
}

// Gives the part after the last slash, used in sound and material paths: "a/b/knife" becomes
// "knife", and a name without a slash is returned whole.
std::string BaseName(const std::string& templateName) {
    const size_t slash = templateName.rfind('/');
    return slash == std::string::npos ? templateName : templateName.substr(slash + 1);
}

// Decides whether a template gets a muzzle flash, in both first and third person.
bool FiresRounds(const WeaponData& weapon) {
    return weapon.WeaponType() != WeaponTypes::Melee && weapon.WeaponType() != WeaponTypes::Special;
}

// The weapon's default skin (index 0); none when the roster has no skins for it.
std::shared_ptr<WeaponSkinData> DefaultSkin(const WeaponsSettings& roster, const WeaponData& weapon) {
    for (const std::shared_ptr<WeaponSkinData>& skin : roster.AllSkinData) {
        if (skin && skin->Index() == 0 && skin->WeaponData() && skin->WeaponData()->ID() == weapon.ID()) return skin;
    }
    return nullptr;
}

// Covers both a weapon without a default skin and a skin that names no material.
std::string OrDefault(const std::string& value, const std::string& fallback) { return value.empty() ? fallback : value; }

// The clips of one first-person view, shared by its instances.
struct FirstPersonClips {
    Clip Deploy, Idle, Fire, Reload;
    Clip ReloadStart, ReloadEnd;  // shotgun
    Clip Pressing, Unpressed;     // bomb
    std::vector<Clip> All() const {
        std::vector<Clip> all;
        // Only the clips this weapon type has are returned, so the builder never adds a null clip
        // to the animation.
        for (const Clip& clip : {Deploy, Idle, Fire, Reload, ReloadStart, ReloadEnd, Pressing, Unpressed})
            if (clip) all.push_back(clip);
        return all;
    }
};

// Deploy, idle, fire and reload are made for every weapon, which lets AddView and the builder use
// clips.Reload without a null test. For a shotgun that clip covers a single shell. Names start
// with the template name, so clips of different templates do not collide.
FirstPersonClips MakeClips(const WeaponData& weapon) {
    const Timings timings = TimingsOf(weapon);
    const std::string& prefix = weapon.FPSTemplate();
    const auto make = [&prefix](const char* name, float length, bool loop = false) {
        return std::make_shared<media::AnimationClip>(prefix + "/" + name, length, WeaponViewTemplates::kFrameRate, loop);
    };
    FirstPersonClips clips;
    clips.Deploy = make("deploy", timings.Deploy);
    clips.Idle = make("idle", WeaponViewTemplates::kIdleTime, true);
    clips.Fire = make("fire", timings.Fire);
    if (weapon.WeaponType() == WeaponTypes::Shotgun) {
        clips.ReloadStart = make("reload_start", WeaponViewTemplates::kShotgunReloadEdgeTime);
        clips.Reload = make("shell", timings.Reload);
        clips.ReloadEnd = make("reload_end", WeaponViewTemplates::kShotgunReloadEdgeTime);
    } else {
        clips.Reload = make("reload", timings.Reload);
    }
    if (weapon.WeaponType() == WeaponTypes::Special) {
        clips.Pressing = make("pressing", WeaponViewTemplates::kBombPressTime);
        clips.Unpressed = make("unpressed", WeaponViewTemplates::kBombPressTime);
    }
    return clips;
}

// Frame number at a share of the clip, rounded to the nearest: 0.5 seconds at 30 frames per second
// and a share of 0.4 gives frame 6.
int32_t FrameAt(const media::AnimationClip& clip, float share) {
    return static_cast<int32_t>(std::lround(clip.Length() * clip.FrameRate() * share));
}

// Chooses the view class by weapon type and fills in only what that class adds; the builder sets
// the fields common to all views afterwards.
WeaponView* AddView(engine::GameObject& root, const WeaponData& weapon, const FirstPersonClips& clips) {
    if (weapon.WeaponType() == WeaponTypes::Shotgun) {
        auto* shotgun = root.AddComponent<WeaponViewShotgun>();
        shotgun->_reloadStartClip = clips.ReloadStart;
        shotgun->_reloadEndClip = clips.ReloadEnd;
        // WeaponViewShotgun divides this by the clip's frame rate to get the time of its shell
        // event, so it has to come from the same clip.
        shotgun->_reloadFrame = FrameAt(*clips.Reload, kShellFrameShare);
        return shotgun;
    }
    if (weapon.WeaponType() == WeaponTypes::Special) {
        auto* bomb = root.AddComponent<WeaponViewC4>();
        bomb->_pressingClip = clips.Pressing;
        bomb->_unpressedClip = clips.Unpressed;
        return bomb;
    }
    return root.AddComponent<WeaponView>();
}

// Prepares everything that depends on the roster now, because the builder runs later, whenever the
// template is instantiated. The weapon must not be null.
void RegisterFirstPerson(const WeaponsSettings& roster, const std::shared_ptr<WeaponData>& weapon, engine::World& world) {
    const FirstPersonClips clips = MakeClips(*weapon);
    const std::string name = BaseName(weapon->FPSTemplate());
    const auto cue = std::make_shared<media::AudioClip>("sounds/weapons/" + name + "/reload");
    const std::shared_ptr<WeaponSkinData> skin = DefaultSkin(roster, *weapon);
    const std::string bodyMaterial = OrDefault(skin ? skin->FirstPersonMaterial() : "", "materials/" + name + "/fp");
    const bool flash = FiresRounds(*weapon);
    // Captured by value: the locals are gone by the time the builder runs, and the shared pointers
    // keep the weapon, clips and sound alive for it.
    world.GetPrefabs().Register(weapon->FPSTemplate(), [weapon, clips, cue, bodyMaterial, flash](engine::GameObject& root) {
        engine::GameObject* model = engine::GameObject::Create("Model", root.GetTransform());
        auto* animation = model->AddComponent<media::Animation>();
        model->AddComponent<AnimAudioPlayer>();
        for (const Clip& clip : clips.All()) animation->AddClip(clip);
        auto* body = engine::GameObject::Create("Body", model->GetTransform())->AddComponent<media::MeshRenderer>();
        body->SetSharedMaterials({bodyMaterial});
        auto* arms = engine::GameObject::Create("Arms", model->GetTransform())->AddComponent<media::SkinnedMeshRenderer>();
        arms->SetSharedMaterials({kArmsMaterial});

        WeaponView* view = AddView(root, *weapon, clips);
        view->_weaponData = weapon;
        view->_animation = animation;
        view->_deployClip = clips.Deploy;
        view->_idleClip = clips.Idle;
        view->_fireClip = clips.Fire;
        view->_reloadClip = clips.Reload;
        view->_renderer = body;
        view->_armRenderer = arms;
        // Places the reload sound halfway through the reload clip. For a shotgun that is the shell
        // clip, so the cue belongs to each shell and not to the whole reload.
        view->_animationEvents = {CustomAnimationEvent{clips.Reload->Name(), cue, FrameAt(*clips.Reload, 0.5f)}};
        if (flash) {
            // The pivot and the flash renderer sit on one object, so the flash appears at the
            // muzzle position. Weapons that fire no rounds skip this, and their view's
            // _muzzleFlash is not set here.
            engine::GameObject* muzzle = engine::GameObject::Create("Muzzle", model->GetTransform());
            muzzle->GetTransform()->SetLocalPosition({0.0f, 0.05f, 0.5f});
            auto* applier = muzzle->AddComponent<MuzzleFlashQualiltyApplier>();
            applier->_muzzlePivot = muzzle->GetTransform();
            applier->_flashRenderer = muzzle->AddComponent<media::MeshRenderer>();
            view->_muzzleFlash = applier;
        }
    });
}

// Same scheme as the first-person version, but without animation clips: the sounds go straight
// onto the view, and the skin's third-person material is used.
void RegisterThirdPerson(const WeaponsSettings& roster, const std::shared_ptr<WeaponData>& weapon, engine::World& world) {
    const std::string name = BaseName(weapon->TPSTemplate());
    const std::string sounds = "sounds/weapons/" + name + "/";
    const auto deploy = std::make_shared<media::AudioClip>(sounds + "tp_deploy");
    const auto fire = std::make_shared<media::AudioClip>(sounds + "tp_fire");
    const auto reload = std::make_shared<media::AudioClip>(sounds + "tp_reload");
    const std::shared_ptr<WeaponSkinData> skin = DefaultSkin(roster, *weapon);
    const std::string bodyMaterial = OrDefault(skin ? skin->ThirdPersonMaterial() : "", "materials/" + name + "/tp");
    const bool flash = FiresRounds(*weapon);
    // The copy capture keeps the weapon and the three sounds alive for as long as the builder is
    // registered.
    world.GetPrefabs().Register(weapon->TPSTemplate(), [=](engine::GameObject& root) {
        auto* view = root.AddComponent<TPWeaponView>();
        view->_weaponData = weapon;
        auto* body = engine::GameObject::Create("Body", root.GetTransform())->AddComponent<media::MeshRenderer>();
        body->SetSharedMaterials({bodyMaterial});
        view->_renderers = {body};
        if (flash) {
            engine::GameObject* muzzle = engine::GameObject::Create("MuzzleFlash", root.GetTransform());
            muzzle->GetTransform()->SetLocalPosition({0.0f, 0.05f, 0.6f});
            view->_muzzleFlashRenderers.push_back(muzzle->AddComponent<media::MeshRenderer>());
        }
        view->_deploySound = deploy;
        view->_fireSound = fire;
        view->_reloadSound = reload;
        // Targets for the holder's two hands, made as children of the root so they move with the
        // weapon; the left one is set 0.3 forward along local z.
        view->_ikHolder.RightHandTarget = engine::GameObject::Create("RightHand", root.GetTransform())->GetTransform();
        engine::GameObject* left = engine::GameObject::Create("LeftHand", root.GetTransform());
        left->GetTransform()->SetLocalPosition({0.0f, 0.0f, 0.3f});
        view->_ikHolder.LeftHandTarget = left->GetTransform();
    });
}

}  // namespace

// Skips empty roster slots and empty template names. Each name is checked just before it is
// registered, so when two weapons name the same template the first in the roster supplies it, and
// calling this again on the same world adds nothing new.
void WeaponViewTemplates::Register(const WeaponsSettings& roster, engine::World& world) {
    for (const std::shared_ptr<WeaponData>& weapon : roster.AllWeaponData) {
        if (!weapon) continue;
        // A template authored under the same name (a weapon's own model) is kept.
        const engine::Prefabs& prefabs = world.GetPrefabs();
        if (!weapon->FPSTemplate().empty() && !prefabs.Has(weapon->FPSTemplate())) RegisterFirstPerson(roster, weapon, world);
        if (!weapon->TPSTemplate().empty() && !prefabs.Has(weapon->TPSTemplate())) RegisterThirdPerson(roster, weapon, world);
    }
}
