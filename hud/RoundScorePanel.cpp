/*
 * Keeps each score as a number beside its text, so reading it back needs no parsing.
 */
#include "hud/RoundScorePanel.h"

#include <string>

#include "platform/ui/Text.h"

void RoundScorePanel::UpdateScores(int32_t blueTeamScore, int32_t redTeamScore) {
    m_blue = blueTeamScore;
    m_red = redTeamScore;
    _scoreBlueTeam->SetText(std::to_string(blueTeamScore));
    _scoreRedTeam->SetText(std::to_string(redTeamScore));
}
