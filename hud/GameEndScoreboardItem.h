#pragma once
// One row of the results screen: name, kills, deaths, the rank in free-for-all, the flag and a
// background in the local or the remote colour. A tap opens that player's profile.
#include <cstdint>
#include <string>

#include <glm/vec4.hpp>

#include "backend/CountryCode.h"
#include "platform/engine/Object.h"
#include "platform/engine/Script.h"

class PlayerStats;
namespace ui {
class Image;
class Text;
}  // namespace ui

class GameEndScoreboardItem : public engine::Script {
public:
    // Set by the template; team rows have no rank text.
    engine::Ref<ui::Text> _playerNameText;
    engine::Ref<ui::Text> _playerKillText;
    engine::Ref<ui::Text> _playerDeathText;
    engine::Ref<ui::Text> _ffaCountText;
    engine::Ref<ui::Image> _flagImage;
    engine::Ref<ui::Image> _image;
    glm::vec4 _localColor{1.0f};
    glm::vec4 _remoteColor{1.0f};
    std::string _backendID;

    void SetText(const PlayerStats& playerStats, int32_t kill, int32_t death, bool isLocal, const std::string& backendID,
                 PlayerService::Data::CountryCode country);
    // SetText, and the rank as "# <rank>".
    void SetTextFFA(const PlayerStats& playerStats, int32_t kill, int32_t death, int32_t ffaCount, bool isLocal,
                    const std::string& backendID, PlayerService::Data::CountryCode country);
    // Empty texts and the remote colour; the row then belongs to nobody, so a tap does nothing.
    // The flag stays as it was. Every row starts so.
    void Hide();
    // The tap: the profile settings point at the row's player (a bot's profile is made up) and
    // the profile window reloads.
    void OnClick();
};
