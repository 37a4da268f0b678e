/*
 * Fills one chat line with coloured rich text and runs its animation: Awake looks up the rect
 * transform, UpdateItem writes and shows the line, Disappear starts taking it away.
 */
#include "hud/ChatLogItem.h"

#include "hud/GameLogManagerSettings.h"
#include "platform/engine/GameObject.h"

void ChatLogItem::Awake() { _rectTransform = GetGameObject()->GetComponent<ui::RectTransform>(); }

void ChatLogItem::UpdateItem(const std::string& name, const glm::vec4& nameColor, const std::string& msg,
                             const glm::vec4& msgColor) {
    using S = GameLogManagerSettings;
    _messageText->SetText("<color='#" + S::ToHex(nameColor) + "'>" + S::WithoutAngleBrackets(name) + ":</color> " +
                          "<color='#" + S::ToHex(msgColor) + "'>" + S::WithoutAngleBrackets(msg) + "</color>");
    GetGameObject()->GetTransform()->SetAsFirstSibling();
    // Disappear clears only Activation, so Initted stays true after the first fill.
    _animator->SetBool("Initted", true);
    _animator->SetBool("Activation", true);
}

void ChatLogItem::Disappear() { _animator->SetBool("Activation", false); }
