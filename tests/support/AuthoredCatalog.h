#pragma once
// The authored weapon catalog for tests that build avatars from the real templates, and records
// of players who own every weapon of it.
#include <cstdint>
#include <memory>
#include <string>

#include "boot/MatchScene.h"

namespace PlayerService::Data {
class BackendDataManager;
class PlayerBackendData;
}  // namespace PlayerService::Data

namespace torvex::test {

// Every weapon of assets/backend/catalog.json that the weapon settings define, with its levels.
void InstallAuthoredCatalog(PlayerService::Data::BackendDataManager& data);
// A record of the player owning every weapon the current backend data manager's catalog holds.
std::shared_ptr<PlayerService::Data::PlayerBackendData> OwningCatalogRecord(int32_t playerId, const std::string& backendId);
// The authored settings and catalog, the match scene of Harbor with a recording avatar handler,
// and records of a local (Blue) and a remote (Red) player owning every catalog weapon.
MatchSceneObjects BuildCatalogMatch(int32_t localId, int32_t remoteId);

}  // namespace torvex::test
