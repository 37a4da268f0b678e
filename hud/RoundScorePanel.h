#pragma once
// The Blue and Red team scores on the round-score strip.
#include <cstdint>

#include "platform/engine/Object.h"
#include "platform/engine/Script.h"

namespace ui {
class Text;
}

class RoundScorePanel : public engine::Script {
public:
    engine::Ref<ui::Text> _scoreBlueTeam;
    engine::Ref<ui::Text> _scoreRedTeam;

    // Both as plain decimal numbers.
    void UpdateScores(int32_t blueTeamScore, int32_t redTeamScore);
    // The scores last written (Blue, Red).
    int32_t BlueScore() const { return m_blue; }
    int32_t RedScore() const { return m_red; }

private:
    int32_t m_blue = 0;
    int32_t m_red = 0;
};
