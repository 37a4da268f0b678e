#pragma once
// What "RequestUpdateMatchRewardExperience" answers for one player: the level before the match,
// the experience reached and how many levels the match added.
#include <cstdint>
#include <string>

namespace PlayerService::Data {

struct PlayerExperienceLevelData {
    std::string BackendId;
    int32_t OldLevel = 0;
    int32_t Experience = 0;
    int32_t LevelIncrease = 0;
};

}  // namespace PlayerService::Data
