/*
 * Gives each spawn manager a character pool of its own: construction makes a fresh one, and
 * copying duplicates the pool object instead of sharing the pointer.
 */
#include "match/SpawnManagerBase.h"

#include "match/CharacterPoolingManager.h"

SpawnManagerBase::SpawnManagerBase() : CharacterPoolingManager(std::make_shared<::CharacterPoolingManager>()) {}

SpawnManagerBase::SpawnManagerBase(const SpawnManagerBase& other)
    : CharacterPoolingManager(other.CharacterPoolingManager
                                  ? std::make_shared<::CharacterPoolingManager>(*other.CharacterPoolingManager)
                                  : std::make_shared<::CharacterPoolingManager>()) {}

// A source without a pool still leaves this object with a new, empty-constructed one.
// Self-assignment is skipped, so the pool is not needlessly replaced.
SpawnManagerBase& SpawnManagerBase::operator=(const SpawnManagerBase& other) {
    if (this != &other)
        CharacterPoolingManager = other.CharacterPoolingManager
                                      ? std::make_shared<::CharacterPoolingManager>(*other.CharacterPoolingManager)
                                      : std::make_shared<::CharacterPoolingManager>();
    return *this;
}

SpawnManagerBase::~SpawnManagerBase() = default;
