#pragma once
// The spawn-manager asset of a game mode: places the avatars of other players as their creation
// messages arrive. The mode holds one and copies it (with its pool) for each match.
#include <memory>

#include "match/PlayerSpawnBuffer.h"

class CharacterPoolingManager;

class SpawnManagerBase {
public:
    static constexpr const char* kTypeName = "SpawnManagerBase";

    SpawnManagerBase();
    // The copy gets its own pool, copied from this one's.
    SpawnManagerBase(const SpawnManagerBase& other);
    SpawnManagerBase& operator=(const SpawnManagerBase& other);
    virtual ~SpawnManagerBase();

    // The per-match copy.
    virtual std::shared_ptr<SpawnManagerBase> Clone() const = 0;

    // In dispatch order: when the match scene starts, when it ends, for every received avatar
    // creation, and every frame (called by the mode).
    virtual void Init() = 0;
    virtual void Destroy() = 0;
    virtual void AddPlayerSpawnBuffer(PlayerSpawnBuffer buffer) = 0;
    virtual void UpdateSpawnManager() = 0;

    std::shared_ptr<::CharacterPoolingManager> CharacterPoolingManager;
};
