/*
 * Writes the given texts, colours and weapon icon into feed lines whose widgets must already be
 * assigned, while FeedLine::Start schedules the removal that all three kinds share.
 */
#include "hud/FeedLines.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/ui/RectTransform.h"

namespace {

// The text's box: its length in characters plus 5 layout units wide.
void FitWidth(ui::Text& text) {
    int32_t characters = 0;
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted: "né" is 3 bytes
    // but 2 characters, so its box becomes 7 wide.
    for (const char c : text.GetText()) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
    }
    if (ui::RectTransform* rect = text.GetGameObject()->GetComponent<ui::RectTransform>())
        rect->SetSizeDelta({static_cast<float>(characters) + 5.0f, rect->SizeDelta().y});
}

}  // namespace

void FeedLine::Start() {
    if (autoDestroy) engine::Destroy(GetGameObject(), kLifeTime);
}

void ChatFeed::SetTexts(const std::string& left, const glm::vec4& leftColor, const std::string& right) {
    _leftText->SetText(left + " : ");
    _leftText->SetColor(leftColor);
    _rightText->SetText(right);
}

void ActionFeed::SetTexts(const std::string& left, const std::string& middle, const std::string& right,
                          const glm::vec4& rightColor) {
    _leftText->SetText(left);
    _middleText->SetText(middle);
    _rightText->SetText(right);
    _rightText->SetColor(rightColor);
}

void KillFeed::SetTexts(const std::string& killer, const glm::vec4& killerColor, const std::string& victim,
                        const glm::vec4& victimColor, const std::string& weaponName, bool headshot) {
    _killerText->SetText(killer);
    _killerText->SetColor(killerColor);
    FitWidth(*_killerText);
    _victimText->SetText(victim);
    _victimText->SetColor(victimColor);
    FitWidth(*_victimText);
    _headshotImage->GetGameObject()->SetActive(headshot);
    for (size_t i = 0; i < kWeaponTags.size(); ++i) {
        // Tags are tried in table order and the first one found wins, so _weaponIcons must stay in
        // step with kWeaponTags. A name holding no tag leaves the icon unchanged.
        if (weaponName.find(kWeaponTags[i]) == std::string::npos) continue;
        _weaponImage->SetSpriteName(_weaponIcons[i]);
        return;
    }
}
