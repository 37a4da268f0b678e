/*
 * Turns match events into the contents of one feed line and puts them on its widgets. The
 * LogItemData constructors resolve player ids to names and to the local-player flag when the data
 * is built, so UpdateLogItem needs no registry and a later name change does not reach a finished
 * line. A line can be refilled, so UpdateLogItem sets every widget's state, including what the new
 * data lacks.
 */
#include "hud/LogItem.h"

#include <utility>

#include "match/PlayerStatManager.h"
#include "network/GameNetworkManager.h"
#include "platform/engine/GameObject.h"

namespace {

constexpr const char* kUnknownPlayer = "Player";

// A slot shows the same names and icons again and again: only a change costs a copy.
void SetTextIfChanged(ui::Text& text, const std::string& value) {
    if (text.GetText() != value) text.SetText(value);
}
void SetSpriteIfChanged(ui::Image& image, const std::string& name) {
    if (image.SpriteName() != name) image.SetSpriteName(name);
}

bool IsLocalPlayer(int32_t playerId) { return playerId == GameNetworkManager::Instance().LocalPlayerID(); }

}  // namespace

LogItem::LogItemData::LogItemData(int32_t playerId, std::string rightText)
    : RightText(std::move(rightText)), IsLocal(IsLocalPlayer(playerId)) {
    // A joiner's record may be there before his name is.
    const PlayerStats* record = PlayerStatManager::Instance()->TryFind(playerId);
    LeftText = record && !record->Name.empty() ? record->Name : kUnknownPlayer;
}

// Find's result is used without a null check, relying on the registry to make a missing record.
// There is no fallback name here, so an empty name in the record stays empty.
LogItem::LogItemData::LogItemData(int32_t playerId, const glm::vec4& teamColor, std::string rightText)
    : LeftText(PlayerStatManager::Instance()->Find(playerId)->Name),
      RightText(std::move(rightText)),
      LeftTextColor(teamColor),
      IsLocal(IsLocalPlayer(playerId)) {}

LogItem::LogItemData::LogItemData(int32_t killerId, const glm::vec4& killerColor, std::string weaponSprite,
                                  int32_t victimId, const glm::vec4& victimColor, bool isHeadShot)
    : IsHeadShot(isHeadShot),
      WeaponSprite(std::move(weaponSprite)),
      LeftTextColor(killerColor),
      RightTextColor(victimColor),
      IsLocal(IsLocalPlayer(killerId) || IsLocalPlayer(victimId)) {
    PlayerStatManager* stats = PlayerStatManager::Instance();
    LeftText = stats->Find(killerId)->Name;
    RightText = stats->Find(victimId)->Name;
}

// LeftText and WeaponSprite stay empty, which leaves the headshot marker and the right-hand name
// as the visible parts.
LogItem::LogItemData::LogItemData(int32_t playerId, const glm::vec4& color)
    : RightText(PlayerStatManager::Instance()->Find(playerId)->Name),
      IsHeadShot(true),
      RightTextColor(color),
      IsLocal(IsLocalPlayer(playerId)) {}

void LogItem::UpdateLogItem(const LogItemData& data) {
    SetSpriteIfChanged(*_backGroundImage, data.IsLocal ? _localSprite : _NoLocalSprite);
    SetTextIfChanged(*_leftText, data.LeftText);
    _leftText->SetColor(data.LeftTextColor);
    SetTextIfChanged(*_rightText, data.RightText);
    _rightText->SetColor(data.RightTextColor);
    _headshotImage->GetGameObject()->SetActive(data.IsHeadShot);
    const bool icon = !data.WeaponSprite.empty();
    // An empty name leaves the old sprite on the image; hiding its object below is what keeps the
    // previous line's weapon out of sight.
    if (icon) SetSpriteIfChanged(*_weaponImage, data.WeaponSprite);
    _weaponImage->GetGameObject()->SetActive(icon);
    _transform->SetAsFirstSibling();
    _animator->SetBool("Initted", true);
    // Disappear clears this flag alone, so "Initted" stays set from the first fill on and a refill
    // only has to raise "Activation" again.
    _animator->SetBool("Activation", true);
}

ui::RectTransform* LogItem::RectTransform() const { return GetGameObject()->GetComponent<ui::RectTransform>(); }

void LogItem::Disappear() { _animator->SetBool("Activation", false); }
