#pragma once
// Moves ratings outside the match-end settlement: the local player's Elo rises on a level-up, and
// a player who leaves a running match is settled as a loss and written to the backend (every
// client still in the room sends it; the backend takes the master's). Persistent, for the whole run.
#include "core/SingletonComponent.h"

#include <cstdint>

class EventPlayerLevelUp;
class EventPlayerDisconnect;

class EloEventListener : public SingletonComponent<EloEventListener> {
public:
    void OnPlayerLevelUp(EventPlayerLevelUp& message);
    // Adds to the local Elo and sends the new value as a statistics update without counts.
    void AddEloForLocalPlayer(int32_t value);
    // Nothing once the match has ended: the match-end upload settles everybody then.
    void OnPlayerDisconnected(EventPlayerDisconnect& message);
    // Sends the leaver's new Elo as a statistics update without counts.
    void ChangeEloForRemotePlayer(int32_t playerId, int32_t value);
    void ChangeEloForLocalPlayer(int32_t value);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    bool m_registered = false;
};
