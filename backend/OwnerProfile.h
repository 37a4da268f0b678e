#pragma once
// Who owns a weapon instance. Copies of an instance share their source's owner object.
#include <cstdint>
#include <string>

namespace PlayerService::Data {

class OwnerProfile {
public:
    OwnerProfile(std::string displayName, std::string backendId, int16_t playerId);

    std::string DisplayName;  // "Player" when unknown
    std::string BackendId;    // empty when unknown
    int16_t PlayerId = -1;    // room player id; -1 until it is set

    // Sets the room player id only while it is unknown; a known id is never overwritten.
    void UpdateOwnerPlayerId(int16_t playerId);
};

}  // namespace PlayerService::Data
