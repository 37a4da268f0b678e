/*
 * Provides the row templates for the feeds and the object that manages them. Register stores a
 * builder for each row type, and the builder creates the widgets and points the row script's
 * fields at them. Compose builds the manager under the HUD but does not call Register, so the
 * caller has to do that separately before rows are created.
 */
#include "boot/GameLogTemplates.h"

#include <utility>

#include "hud/ChatLogItem.h"
#include "hud/GameLogManager.h"
#include "hud/GameLogManagerSettings.h"
#include "hud/LogItem.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Prefab.h"
#include "platform/media/Animator.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widgets.h"

namespace GameLogTemplates {

namespace {

void BuildLogItem(engine::GameObject& root) {
    root.AddComponent<ui::RectTransform>();
    auto* line = root.AddComponent<LogItem>();
    line->_backGroundImage = root.AddComponent<ui::Image>();
    line->_localSprite = "LogLocalBackground";
    line->_NoLocalSprite = "LogBackground";
    line->_leftText = ui::Widgets::Create("LeftText", &root)->AddComponent<ui::Text>();
    line->_weaponImage = ui::Widgets::Create("WeaponImage", &root)->AddComponent<ui::Image>();
    // Created inactive, so a new row shows no headshot mark until it is switched on.
    line->_headshotImage = ui::Widgets::Create("HeadshotImage", &root, false)->AddComponent<ui::Image>();
    line->_rightText = ui::Widgets::Create("RightText", &root)->AddComponent<ui::Text>();
    line->_animator = root.AddComponent<media::Animator>();
    line->_transform = root.GetTransform();
}

void BuildChatLogItem(engine::GameObject& root) {
    root.AddComponent<ui::RectTransform>();
    auto* line = root.AddComponent<ChatLogItem>();
    line->_messageText = ui::Widgets::Create("MessageText", &root)->AddComponent<ui::Text>();
    line->_animator = root.AddComponent<media::Animator>();
}

}  // namespace

void Register(engine::Prefabs& prefabs) {
    prefabs.Register(kLogItem, &BuildLogItem);
    prefabs.Register(kChatLogItem, &BuildChatLogItem);
}

GameLogManager* Compose(engine::GameObject& hud, std::shared_ptr<GameLogManagerSettings> settings) {
    // Starts inactive and is switched on only after the settings and both parents are assigned, so
    // the manager is not activated with those fields unassigned.
    engine::GameObject* root = ui::Widgets::Create("GameLog", &hud, false);
    auto* manager = root->AddComponent<GameLogManager>();
    // The pointer was passed by value, so moving it gives that share to the manager without
    // raising the reference count again.
    manager->_gameLogManagerData = std::move(settings);
    manager->_logParent = ui::Widgets::Create("Logs", root)->GetTransform();
    manager->_chatLogParent = ui::Widgets::Create("ChatLogs", root)->GetTransform();
    root->SetActive(true);
    return manager;
}

}  // namespace GameLogTemplates
