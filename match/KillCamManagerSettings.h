#pragma once
// The killcam settings of a game mode.
#include "core/JsonHelper.h"

struct KillCamManagerSettings {
    // Spectating may pick players of any team; false: only the local player's team.
    bool CanWatchEverybody = true;
    // The respawn countdown runs and is shown.
    bool ShowSpawnTimer = true;
    // After the killcam, spectating starts by itself.
    bool WatchAfterSnapShoot = false;

    static auto JsonFields() {
        using K = KillCamManagerSettings;
        return JsonHelper::Fields(JsonHelper::Field("CanWatchEverybody", &K::CanWatchEverybody),
                                  JsonHelper::Field("ShowSpawnTimer", &K::ShowSpawnTimer),
                                  JsonHelper::Field("WatchAfterSnapShoot", &K::WatchAfterSnapShoot));
    }
};
