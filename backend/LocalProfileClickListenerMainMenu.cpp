/*
 * Makes a click on the button of its own game object put the local player's id and name into the
 * shared profile settings.
 */
#include "backend/LocalProfileClickListenerMainMenu.h"

#include "backend/BackendLocalLayer.h"
#include "backend/PlayerProfileSettings.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/ui/Button.h"

void LocalProfileClickListenerMainMenu::Awake() {
    auto* button = GetGameObject()->GetComponent<ui::Button>();
    if (!button) return;
    // The handler tests this reference on each click, so it does nothing once the reference is
    // empty.
    const engine::Ref<LocalProfileClickListenerMainMenu> self(this);
    button->AddClickListener([self] {
        if (self) self->OnClick();
    });
}

void LocalProfileClickListenerMainMenu::OnClick() {
    const auto* local = PlayerService::Local::BackendLocalLayer::TryInstance();
    // Without a local layer or an id, the settings keep their previous profile.
    if (!local || local->Id.empty()) return;
    Settings<PlayerProfileSettings>::Instance().SetIdAndName(local->Id, local->DisplayName(), false);
}
