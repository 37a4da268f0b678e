#pragma once
// Applies the remote-configuration flags once per run, on the first main-menu frame after the
// hosted analytics service became ready: the all-modes unlock and the two churn flags.
#include "core/SingletonComponent.h"

#include <cstdint>
#include <functional>
#include <vector>

class RemoteConfigManager : public SingletonComponent<RemoteConfigManager> {
public:
    // Sets the unlock level of one game-mode asset's unlock record.
    using LevelLimitSetter = std::function<void(int32_t levelLimit)>;

    RemoteConfigManager();
    ~RemoteConfigManager() override;

    // The game-mode assets whose unlock level the all-modes flag lowers to 1, in order; set in the scene.
    std::vector<LevelLimitSetter> GameModes;
    // Whether the hosted analytics service is ready; set in the scene. Without it nothing is applied.
    std::function<bool()> IsHostedAnalyticsReady;
    bool ChurnPredicted = false;  // the player is predicted to stop playing
    bool ChurnGift = false;       // such a player is offered a gift

    void Update() override;
    void ApplyRemoteConfigs();

protected:
    void Awake() override;

private:
    bool _initted = false;
    bool _allGameModeUnlock = false;
    bool _reportedNoReadiness = false;
};
