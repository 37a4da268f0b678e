/*
 * Lets code read a player's identity and totals without depending on the class that stores them;
 * one call fills the whole record.
 */
#pragma once
// Identity, names and totals of a player's backend record.
#include <cstdint>
#include <string>

namespace PlayerService::Data {

class IPlayerInfo {
public:
    virtual ~IPlayerInfo() = default;

    virtual const std::string& ID() const = 0;
    virtual const std::string& CreatedTime() const = 0;
    virtual const std::string& UserName() const = 0;
    virtual const std::string& DisplayName() const = 0;
    virtual const std::string& AvatarUrl() const = 0;
    virtual uint8_t Level() const = 0;
    virtual int32_t Experience() const = 0;
    virtual int32_t Elo() const = 0;
    virtual int32_t TotalRoundCount() const = 0;
    virtual bool Had2400Elo() const = 0;
    // Neighbouring arguments share types, so swapped ones still compile. The round count comes
    // before elo here, the reverse of the getters. Kill and death totals are passed in but have no
    // getter in this interface.
    virtual void InitializePlayerInfo(std::string id, std::string createdTime, std::string userName,
                                      std::string displayName, std::string avatarUrl, uint8_t level, int32_t experience,
                                      int32_t totalKillCount, int32_t totalDeathCount, int32_t totalRoundCount,
                                      int32_t elo, bool had2400Elo) = 0;
};

}  // namespace PlayerService::Data
