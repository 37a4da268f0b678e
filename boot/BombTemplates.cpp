/*
 * Supplies the bomb mode's objects in two separate steps. Compose registers builders for the
 * planted bomb and its explosion in the world's prefab registry, so the bomb is put together by
 * its builder and not by Compose itself. ComposeScreen creates the HUD widgets at once and stores
 * them in the fields of the DefuseUI it is given. The buttons, bar, icon and texts start hidden,
 * and the button listeners send presses and releases back to that DefuseUI.
 */
#include "boot/BombTemplates.h"

#include <memory>

#include "core/Ruvelle_Library.h"
#include "hud/DefuseUI.h"
#include "match/C4.h"
#include "match/modes/DefuseGameMode.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/World.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioSource.h"
#include "platform/media/ParticleSystem.h"
#include "platform/media/SkinnedMeshRenderer.h"
#include "platform/physics/Collider.h"
#include "platform/ui/HoldButton.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widgets.h"

namespace BombTemplates {

namespace {

constexpr const char* kExplosionEffect = "match/BombExplosion";
// Reach of the defuse control around the planted bomb.
constexpr float kTriggerRadius = 1.5f;

void BuildPlantedBomb(engine::GameObject& root) {
    root.SetTag(C4::kTag);
    root.SetLayer(Ruvelle::Ruvelle_Library::Layers::IgnoreRaycast);
    auto* trigger = root.AddComponent<physics::SphereCollider>();
    trigger->SetRadius(kTriggerRadius);
    // As a trigger the sphere detects overlap without blocking movement. A radius of 1.5 makes the
    // zone 3 units across before any scaling.
    trigger->SetIsTrigger(true);
    auto* audio = root.AddComponent<media::AudioSource>();
    engine::GameObject* light = engine::GameObject::Create("C4Light", root.GetTransform());
    engine::GameObject* model = engine::GameObject::Create("C4Model", root.GetTransform());
    auto* renderer = model->AddComponent<media::SkinnedMeshRenderer>();
    renderer->SetSharedMaterial("Bomb/C4");
    // The script is added after its audio source, light and renderer because it takes pointers to
    // all three. The clips are made anew each time this builder runs.
    auto* bomb = root.AddComponent<C4>();
    bomb->audioSource = audio;
    bomb->fadeLight = light;
    bomb->C4Tp = renderer;
    bomb->pip = std::make_shared<media::AudioClip>("C4_Pip", 0.1f);
    bomb->explode = std::make_shared<media::AudioClip>("C4_Explode", 2.0f);
    bomb->bombpl = std::make_shared<media::AudioClip>("C4_Planted", 1.0f);
    // Passed by name, so it must match the key under which Compose registers the effect; both use
    // the same constant.
    bomb->particleEffect = kExplosionEffect;
}

ui::Image* ImageNode(const char* name, engine::GameObject* parent, bool active) {
    return ui::Widgets::Create(name, parent, active)->AddComponent<ui::Image>();
}

// Returns the inner text, but it is the holder that is created inactive. Showing the message
// therefore means activating the parent object.
ui::Text* TextUnder(const char* parentName, engine::GameObject* parent) {
    engine::GameObject* holder = ui::Widgets::Create(parentName, parent, false);
    return ui::Widgets::Create("Text", holder)->AddComponent<ui::Text>();
}

}  // namespace

void Compose(engine::GameObject& match) {
    engine::Prefabs& prefabs = match.GetWorld().GetPrefabs();
    prefabs.Register(DefuseGameMode::kDefaultBombTemplate, BuildPlantedBomb);
    prefabs.Register(kExplosionEffect, [](engine::GameObject& root) { root.AddComponent<media::ParticleSystem>(); });
}

void ComposeScreen(DefuseUI& controls, engine::GameObject& hud) {
    engine::GameObject* root = ui::Widgets::Create("BombControls", &hud);
    controls._plantButtonImage = ImageNode("PlantButton", root, false);
    controls._plantButton = controls._plantButtonImage->GetGameObject();
    engine::Ref<DefuseUI> owner = &controls;
    // Press and release drive the holds; the hold itself runs in the controls' frames.
    controls._plantButton->AddComponent<ui::HoldButton>()->SetHoldListener([owner](bool pressed) {
        // The listener may outlive the controls, so it looks them up on each press or release and
        // does nothing once they are gone.
        if (DefuseUI* live = owner.Get()) live->Click_PlantButton(pressed);
    });
    controls._defuseButtonImage = ImageNode("DefuseButton", root, false);
    controls._defuseButton = controls._defuseButtonImage->GetGameObject();
    controls._defuseButton->AddComponent<ui::HoldButton>()->SetHoldListener([owner](bool pressed) {
        if (DefuseUI* live = owner.Get()) live->Click_DefuseButton(pressed);
    });
    controls._roundBombIcon = ImageNode("RoundBombIcon", root, false);
    engine::GameObject* slider = ui::Widgets::Create("BombSlider", root, false);
    controls._bombSliderParent = slider;
    // Border and fill are inactive in their own right as well as under an inactive parent, so
    // activating the slider alone does not show them.
    controls._bombBorderImage = ImageNode("Border", slider, false);
    controls._bombImage = ImageNode("Fill", slider, false);
    // Gives the fill its reset width from the start, so the bar does not first appear at whatever
    // size the widget was created with.
    controls._bombImage->GetGameObject()->GetComponent<ui::RectTransform>()->SetSizeDelta(
        {DefuseUI::kBarResetWidth, DefuseUI::kBarHeight});
    controls._bombHaveText = TextUnder("HaveBomb", root);
    controls._bombHaveText->SetText("You have the bomb");
    controls._bombPlantedText = TextUnder("BombPlanted", root);
    controls._bombPlantedText->SetText("Bomb planted");
    controls._bombDefusedText = TextUnder("BombDefused", root);
    controls._bombDefusedText->SetText("Bomb defused");
}

}  // namespace BombTemplates
