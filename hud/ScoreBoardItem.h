#pragma once
// One row of the in-match scoreboard, made from the settings' row template: background, name,
// kills, deaths, ping, dead marker and country flag, and whose row it is.
#include <cstdint>
#include <string>

#include <glm/vec4.hpp>

#include "backend/CountryCode.h"
#include "platform/engine/Object.h"
#include "platform/engine/Script.h"

namespace ui {
class Image;
class Text;
}  // namespace ui

class ScoreBoardItem : public engine::Script {
public:
    // Set by the template.
    engine::Ref<ui::Image> _backGroundImage;
    engine::Ref<ui::Text> _playerName;
    engine::Ref<ui::Text> _playerKill;
    engine::Ref<ui::Text> _playerDeaths;
    engine::Ref<ui::Text> _playerPing;
    engine::Ref<ui::Image> _deathImage;
    engine::Ref<ui::Image> _countryFlag;

    glm::vec4 _localColor{1.0f};
    glm::vec4 _remoteColor{1.0f};
    std::string _backendID;
    // Room player id of the row's player; a hidden row keeps it.
    int32_t PlayerID = 0;

    // Background, dead marker and flag off, the four texts empty; the row then holds nobody. Every
    // row starts so.
    void Hide();
    // Colours the background; SetText then shows it exactly when it took the local colour.
    void ChangeBackgroundImage(bool isLocal);
    void ChangeSprites(const glm::vec4& local, const glm::vec4& remote);
    // Fills the row. The background shows for the local player's row only. A ping of 0 or less
    // (a bot, or no measure yet) shows a made-up one from 80 to 149, drawn at each fill.
    void SetText(const std::string& playerName, int32_t playerKill, int32_t playerDeath, int32_t playerPing, bool isDead,
                 const std::string& backendID, int32_t playerId, PlayerService::Data::CountryCode countryCode);
    // The row was filled since it was last hidden.
    bool HoldsPlayer() const { return m_holdsPlayer; }

private:
    bool m_holdsPlayer = false;
    bool m_localBackground = false;
};
