#pragma once
// The authentication values of the next room-service connection, set by the backend login: the
// custom type with the parameters "username" (the backend id) and "token" (issued by the
// backend for the room service). The token is a secret: never log or show it.
#include <cstdint>
#include <map>
#include <string>

namespace PlayerService::Login {

struct RoomServiceAuthValues {
    enum class AuthenticationType : int32_t { None = 0, Custom = 1 };

    static constexpr const char* UserNameParameter = "username";
    static constexpr const char* TokenParameter = "token";

    AuthenticationType AuthType = AuthenticationType::None;
    std::map<std::string, std::string> Parameters;

    bool IsSet() const { return AuthType != AuthenticationType::None; }
};

}  // namespace PlayerService::Login
