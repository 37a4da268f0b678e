#pragma once
// Reading any player's stored profile and writing the local one, through the backend gateway.
#include <cstdint>
#include <functional>
#include <string>

#include "backend/ProfileData.h"

namespace PlayerService::Data {

// The player's public "ProfileData" text: "" when the player has none. An error goes to onError.
void RequestPlayerProfile(const std::string& backendId, std::function<void(const std::string&)> onResult,
                          std::function<void(const std::string&)> onError);

// Writes the local profile as public "ProfileData". The write replaces the whole value, so a
// failed one is sent again after the usual back-off until it lands: a match's statistics are not
// lost to one dropped request.
void UploadLocalPlayerProfile(const ProfileData& profile);

}  // namespace PlayerService::Data
