#pragma once
// The spawn manager of the human modes: remote avatars are held back until the local player's
// join data is out (EventNewPlayerDataUpdate), then placed from the pool in arrival order.
#include <vector>

#include "match/SpawnManagerBase.h"

class EventNewPlayerDataUpdate;

class BasicSpawnManager : public SpawnManagerBase {
public:
    static constexpr const char* kTypeName = "BasicSpawnManager";

    BasicSpawnManager() = default;
    BasicSpawnManager(const BasicSpawnManager& other);
    BasicSpawnManager& operator=(const BasicSpawnManager& other);
    ~BasicSpawnManager() override;

    std::shared_ptr<SpawnManagerBase> Clone() const override;

    void Init() override;
    void Destroy() override;
    void AddPlayerSpawnBuffer(PlayerSpawnBuffer buffer) override;
    void UpdateSpawnManager() override {}

    bool CanPlayersSpawn() const { return _canPlayersSpawn; }
    const std::vector<PlayerSpawnBuffer>& PlayerSpawnBuffers() const { return _playerSpawnBuffers; }

    // The progress value reported once the held avatars are placed.
    float _loadingPercent = 10.0f;

protected:
    // Places one avatar from the pool when its player is still in the room.
    virtual void SpawnPlayer(const PlayerSpawnBuffer& buffer);

private:
    void OnNewPlayerDataUpdate(EventNewPlayerDataUpdate& message);

    bool _canPlayersSpawn = false;
    std::vector<PlayerSpawnBuffer> _playerSpawnBuffers;
    bool m_registered = false;  // never copied
};
