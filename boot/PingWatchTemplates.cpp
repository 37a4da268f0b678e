/*
 * Sets up the ping icon on the HUD and, on root objects of their own, the ping watch and the
 * master switcher; icon and watch share one settings object.
 */
#include "boot/PingWatchTemplates.h"

#include "network/PingChecker.h"
#include "network/PingCheckerSettings.h"
#include "network/PingIndicator.h"
#include "network/RealtimeMasterSwitcher.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Widgets.h"

namespace PingWatchTemplates {

void Compose(engine::GameObject& hud, const std::shared_ptr<const PingCheckerSettings>& settings) {
    engine::GameObject* icon = ui::Widgets::Create("PingIndicator", &hud);
    icon->AddComponent<ui::Image>();
    icon->AddComponent<PingIndicator>()->_settings = settings;

    // Created inactive so that the settings are in place before the component wakes.
    engine::GameObject* watch = engine::GameObject::Create("PingChecker", nullptr, false);
    watch->AddComponent<PingChecker>()->_settings = settings;
    watch->SetActive(true);
    engine::GameObject::Create("RealtimeMasterSwitcher")->AddComponent<TXNetworking::RealtimeMasterSwitcher>();
}

}  // namespace PingWatchTemplates
