#pragma once
// One chat line; a value record.
#include <string>
#include <utility>

#include "core/GameEnums.h"

class MessageInfo {
public:
    MessageInfo() = default;
    MessageInfo(PlayerTeam team, std::string name, std::string message)
        : Team(team), Name(std::move(name)), Message(std::move(message)) {}

    PlayerTeam Team = PlayerTeam::None;  // the writer's team
    std::string Name;                    // the writer's name
    std::string Message;
};
