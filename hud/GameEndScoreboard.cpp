#include "hud/GameEndScoreboard.h"

void GameEndScoreboard::ShowGameEndScoreboard(int32_t ownScore, int32_t otherScore, bool isPlayerWon) {
    m_shown = Shown{ownScore, otherScore, isPlayerWon};
    ++m_showCount;
}

void GameEndScoreboard::ShowGameEndScoreboardFFA(bool isPlayerWon) {
    m_shownFFA = isPlayerWon;
    ++m_showFFACount;
}
