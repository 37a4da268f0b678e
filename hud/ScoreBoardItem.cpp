/*
 * Fills or blanks one scoreboard row. ChangeSprites stores the two tints, ChangeBackgroundImage
 * applies one and records whether the row is local, and SetText reads that record, so they run in
 * that order.
 */
#include "hud/ScoreBoardItem.h"

#include "menu/FlagSettings.h"
#include "platform/engine/Random.h"
#include "platform/engine/World.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace {
constexpr int32_t kMadeUpPingMin = 80;
constexpr int32_t kMadeUpPingEnd = 150;
}  // namespace

void ScoreBoardItem::Hide() {
    _backGroundImage->SetEnabled(false);
    _deathImage->SetEnabled(false);
    _countryFlag->SetEnabled(false);
    _playerName->SetText("");
    _playerKill->SetText("");
    _playerDeaths->SetText("");
    _playerPing->SetText("");
    // PlayerID and _backendID keep their old values here, so this flag tells whether they are
    // current.
    m_holdsPlayer = false;
}

void ScoreBoardItem::ChangeBackgroundImage(bool isLocal) {
    m_localBackground = isLocal;
    _backGroundImage->SetColor(isLocal ? _localColor : _remoteColor);
}

void ScoreBoardItem::ChangeSprites(const glm::vec4& local, const glm::vec4& remote) {
    _localColor = local;
    _remoteColor = remote;
}

void ScoreBoardItem::SetText(const std::string& playerName, int32_t playerKill, int32_t playerDeath, int32_t playerPing,
                             bool isDead, const std::string& backendID, int32_t playerId,
                             PlayerService::Data::CountryCode countryCode) {
    // The background shows only on a local row; Hide keeps that flag, so a reused row needs
    // ChangeBackgroundImage first.
    _backGroundImage->SetEnabled(m_localBackground);
    _playerName->SetText(playerName);
    _playerKill->SetText(std::to_string(playerKill));
    _playerDeaths->SetText(std::to_string(playerDeath));
    // A ping of 0 or less is shown as a random value from the 80 to 150 range, redrawn on each
    // call.
    if (playerPing <= 0) playerPing = engine::World::Get().GetRandom().Range(kMadeUpPingMin, kMadeUpPingEnd);
    _playerPing->SetText(std::to_string(playerPing));
    _deathImage->SetEnabled(isDead);
    _backendID = backendID;
    PlayerID = playerId;
    _countryFlag->SetEnabled(true);
    _countryFlag->SetSpriteName(Settings<FlagSettings>::Instance().GetCountryFlag(countryCode));
    m_holdsPlayer = true;
}
