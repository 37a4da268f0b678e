#pragma once
// The in-match controller of a match scene; for now it holds the running game mode.
#include <memory>

#include "core/SingletonComponent.h"
#include "match/GameModeBase.h"

class InGameController : public SingletonComponent<InGameController> {
public:
    // The running mode (a per-match copy of the selected asset); none until one is set.
    GameModeBase* CurrentGameMode() const { return m_currentGameMode.get(); }
    void SetCurrentGameMode(std::shared_ptr<GameModeBase> mode) { m_currentGameMode = std::move(mode); }

protected:
    void Awake() override { InitSingleton(this, false); }

private:
    std::shared_ptr<GameModeBase> m_currentGameMode;
};
