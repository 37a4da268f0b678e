#pragma once
// The killcam settings of a game mode.
struct KillCamManagerSettings {
    // Spectating may pick players of any team; false: only the local player's team.
    bool CanWatchEverybody = true;
    // The respawn countdown runs and is shown.
    bool ShowSpawnTimer = true;
    // After the killcam, spectating starts by itself.
    bool WatchAfterSnapShoot = false;
};
