#pragma once
// The end-of-match results screen; for now what it was asked to show: the two team scores and
// whether the local player's team won.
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

    // The last results shown; none before the match ends.
    const std::optional<Shown>& LastShown() const { return m_shown; }
    int32_t ShowCount() const { return m_showCount; }

protected:
    void Awake() override { InitSingleton(this, false); }

private:
    std::optional<Shown> m_shown;
    int32_t m_showCount = 0;
};
