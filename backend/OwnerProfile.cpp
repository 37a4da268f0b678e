/*
 * Builds a weapon's owner and fills in its room player id once; weapons sharing that owner see the
 * change together.
 */
#include "backend/OwnerProfile.h"

#include <utility>

namespace PlayerService::Data {

OwnerProfile::OwnerProfile(std::string displayName, std::string backendId, int16_t playerId)
    : DisplayName(std::move(displayName)), BackendId(std::move(backendId)), PlayerId(playerId) {}

void OwnerProfile::UpdateOwnerPlayerId(int16_t playerId) {
    if (PlayerId == -1) PlayerId = playerId;
}

}  // namespace PlayerService::Data
