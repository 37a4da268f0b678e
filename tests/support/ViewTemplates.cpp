/*
 * Makes the clips and sounds of five weapons up front, then registers two builders per weapon with
 * the world's prefabs, one for each point of view. The builders hold shared pointers to those
 * clips, and the returned ViewTemplates holds the same ones, so a test that looks a clip up gets
 * the very object the views play. Weapon data is different: a builder looks it up in the settings
 * each time it runs, so the settings must know the weapon by the time a view is created.
 */
#include "tests/support/ViewTemplates.h"

#include <vector>

#include "combat/AnimAudioPlayer.h"
#include "combat/MuzzleFlashQualiltyApplier.h"
#include "combat/TPWeaponView.h"
#include "combat/WeaponView.h"
#include "combat/WeaponViewC4.h"
#include "combat/WeaponViewElite.h"
#include "combat/WeaponViewShotgun.h"
#include "combat/WeaponsSettings.h"
#include "core/Settings.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/media/Animation.h"
#include "platform/media/MeshRenderer.h"
#include "platform/media/SkinnedMeshRenderer.h"

namespace torvex::test {

namespace {

// The ids that get a view class of their own; 1 and 9 fall through to the plain WeaponView.
constexpr uint8_t kShotgun = 2;
constexpr uint8_t kPistol = 3;
constexpr uint8_t kBomb = 21;

// The clip's own name has a dash and its map key a slash: weapon 2's "shell" is the clip "2-shell"
// under "2/shell". Making the same id and name twice would replace the map entry, and the first
// clip would live on only with whoever already holds it.
std::shared_ptr<media::AnimationClip> Make(ViewTemplates& t, uint8_t id, const std::string& name, float length,
                                           bool loop = false) {
    auto clip = std::make_shared<media::AnimationClip>(std::to_string(id) + "-" + name, length, 30.0f, loop);
    t.Clips[std::to_string(id) + "/" + name] = clip;
    return clip;
}

}  // namespace

// to_string widens the uint8_t to an int, so id 9 gives "FP_9" and not a control character.
std::string FirstPersonTemplate(uint8_t weaponId) { return "FP_" + std::to_string(weaponId); }
std::string ThirdPersonTemplate(uint8_t weaponId) { return "TP_" + std::to_string(weaponId); }

// Weapon 1 with the name "Gold" gives "1-Gold-fp", "1-Gold-tp" and so on. The index is not part of
// the material names, so two skins of one weapon need different names to be told apart by
// material.
nlohmann::json SkinJson(uint8_t weaponId, int32_t skinIndex, const std::string& name) {
    const std::string prefix = std::to_string(weaponId) + "-" + name;
    return {{"Index", skinIndex},
            {"DisplayName", name},
            {"FirstPersonMaterial", prefix + "-fp"},
            {"ThirdPersonMaterial", prefix + "-tp"},
            {"HandMaterialBlueTeam", prefix + "-blue-hands"},
            {"HandMaterialRedTeam", prefix + "-red-hands"}};
}

ViewTemplates RegisterViewTemplates(engine::World& world) {
    ViewTemplates t;
    // The cast on the literals is needed: a braced list in a range-for must have one element type,
    // and the constants are uint8_t.
    for (const uint8_t id : {uint8_t{1}, kShotgun, kPistol, uint8_t{9}, kBomb}) {
        const std::string tag = std::to_string(id);
        const auto deploy = Make(t, id, "deploy", 1.0f);
        const auto idle = Make(t, id, "idle", 1.0f, true);
        const auto fire = Make(t, id, "fire", 0.2f);
        const auto reload = Make(t, id, "reload", 1.0f);
        // Order matters, as the first-person builder picks these by position: the shotgun's start,
        // shell and end are 0, 1 and 2, the bomb's pressing and unpressed 0 and 1.
        std::vector<std::shared_ptr<media::AnimationClip>> extra;
        if (id == kShotgun) extra = {Make(t, id, "start", 0.3f), Make(t, id, "shell", 0.5f), Make(t, id, "end", 0.3f)};
        if (id == kPistol) extra = {Make(t, id, "fire2", 0.2f)};
        if (id == kBomb) extra = {Make(t, id, "pressing", 1.0f), Make(t, id, "unpressed", 1.0f)};
        const auto cue = std::make_shared<media::AudioClip>(tag + "-mag-out");

        // Captures by value because the builder runs after this pass of the loop is over; a
        // reference to tag, extra or a clip would dangle by then.
        world.GetPrefabs().Register(FirstPersonTemplate(id), [=](engine::GameObject& root) {
            engine::GameObject* model = engine::GameObject::Create("Model", root.GetTransform());
            auto* animation = model->AddComponent<media::Animation>();
            model->AddComponent<AnimAudioPlayer>();
            for (const auto& clip : {deploy, idle, fire, reload}) animation->AddClip(clip);
            // The special clips go on the same Animation as the common four, so every clip
            // assigned to the view below is also one its animation component holds.
            for (const auto& clip : extra) animation->AddClip(clip);
            auto* body = engine::GameObject::Create("Body", model->GetTransform())->AddComponent<media::MeshRenderer>();
            body->SetSharedMaterials({tag + "-body", tag + "-scope"});
            auto* arms = engine::GameObject::Create("Arms", model->GetTransform())->AddComponent<media::SkinnedMeshRenderer>();
            arms->SetSharedMaterials({"arms"});
            engine::GameObject* muzzle = engine::GameObject::Create("Muzzle", model->GetTransform());
            muzzle->GetTransform()->SetLocalPosition({0.0f, 0.0f, 0.5f});
            auto* flash = muzzle->AddComponent<MuzzleFlashQualiltyApplier>();
            flash->_muzzlePivot = muzzle->GetTransform();
            flash->_flashRenderer = muzzle->AddComponent<media::MeshRenderer>();

            // Each branch sets what only its class has and leaves the base pointer in view, so the
            // fields common to all weapons are filled once, after the branches.
            WeaponView* view = nullptr;
            if (id == kShotgun) {
                auto* shotgun = root.AddComponent<WeaponViewShotgun>();
                shotgun->_reloadStartClip = extra[0];
                shotgun->_reloadEndClip = extra[2];
                // At 30 frames per second frame 6 is 0.2 s into the 0.5 s shell clip, which has 15
                // frames.
                shotgun->_reloadFrame = 6;
                view = shotgun;
            } else if (id == kPistol) {
                auto* elite = root.AddComponent<WeaponViewElite>();
                elite->_secondFireClip = extra[0];
                view = elite;
            } else if (id == kBomb) {
                auto* bomb = root.AddComponent<WeaponViewC4>();
                bomb->_pressingClip = extra[0];
                bomb->_unpressedClip = extra[1];
                view = bomb;
            } else {
                view = root.AddComponent<WeaponView>();
            }
            view->_weaponData = Settings<WeaponsSettings>::Instance().GetWeapon(id);
            view->_animation = animation;
            view->_deployClip = deploy;
            view->_idleClip = idle;
            view->_fireClip = fire;
            // A shotgun's reload clip is its shell clip.
            view->_reloadClip = id == kShotgun ? extra[1] : reload;
            view->_renderer = body;
            view->_armRenderer = arms;
            view->_muzzleFlash = flash;
            // The cue is tied to its clip by name, so the name must match the reload clip's
            // exactly. Frame 15 at 30 frames per second is 0.5 s, the middle of the 1 s clip.
            view->_animationEvents = {CustomAnimationEvent{reload->Name(), cue, 15}};
        });

        // Made outside the builder, so all instances of a weapon's third-person view share the
        // same three sounds.
        const auto deploySound = std::make_shared<media::AudioClip>(tag + "-tp-deploy");
        const auto fireSound = std::make_shared<media::AudioClip>(tag + "-tp-fire");
        const auto reloadSound = std::make_shared<media::AudioClip>(tag + "-tp-reload");
        world.GetPrefabs().Register(ThirdPersonTemplate(id), [=](engine::GameObject& root) {
            auto* view = root.AddComponent<TPWeaponView>();
            view->_weaponData = Settings<WeaponsSettings>::Instance().GetWeapon(id);
            auto* skin = engine::GameObject::Create("Body", root.GetTransform())->AddComponent<media::MeshRenderer>();
            skin->SetSharedMaterials({tag + "-tp"});
            view->_renderers = {skin};
            for (int i = 0; i < 2; ++i) {
                engine::GameObject* flash = engine::GameObject::Create("Flash" + std::to_string(i), root.GetTransform());
                // Flash0 sits at height 0 and Flash1 at 0.1, both 0.6 along z, so the two can be
                // told apart by position.
                flash->GetTransform()->SetLocalPosition({0.0f, 0.1f * static_cast<float>(i), 0.6f});
                view->_muzzleFlashRenderers.push_back(flash->AddComponent<media::MeshRenderer>());
            }
            view->_deploySound = deploySound;
            view->_fireSound = fireSound;
            view->_reloadSound = reloadSound;
            view->_ikHolder.RightHandTarget = engine::GameObject::Create("RightHand", root.GetTransform())->GetTransform();
            view->_ikHolder.LeftHandTarget = engine::GameObject::Create("LeftHand", root.GetTransform())->GetTransform();
        });
    }
    return t;
}

}  // namespace torvex::test
