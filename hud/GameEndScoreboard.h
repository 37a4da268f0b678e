#pragma once
// The end-of-match results screen; for now what it was asked to show: the two team scores and
// whether the local player's team won, or in free-for-all whether the local player won.
#include <cstdint>
#include <optional>

#include "core/SingletonComponent.h"

class GameEndScoreboard : public SingletonComponent<GameEndScoreboard> {
public:
    struct Shown {
        int32_t OwnScore = 0;
        int32_t OtherScore = 0;
        bool IsPlayerWon = false;
    };

    void ShowGameEndScoreboard(int32_t ownScore, int32_t otherScore, bool isPlayerWon);
    // Free-for-all results; a second call shows them again.
    void ShowGameEndScoreboardFFA(bool isPlayerWon);

    // The last results shown; none before the match ends.
    const std::optional<Shown>& LastShown() const { return m_shown; }
    int32_t ShowCount() const { return m_showCount; }
    // The free-for-all results last shown (whether the local player won); none before.
    const std::optional<bool>& LastShownFFA() const { return m_shownFFA; }
    int32_t ShowFFACount() const { return m_showFFACount; }

protected:
    void Awake() override { InitSingleton(this, false); }

private:
    std::optional<Shown> m_shown;
    int32_t m_showCount = 0;
    std::optional<bool> m_shownFFA;
    int32_t m_showFFACount = 0;
};
