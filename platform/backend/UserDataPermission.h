#pragma once
// Who may read a user-data key: the owner only, or every player.
#include <cstdint>

namespace platform::backend {

enum class UserDataPermission : int32_t {
    Private = 0,
    Public = 1,
};

inline const char* ToString(UserDataPermission permission) {
    return permission == UserDataPermission::Public ? "Public" : "Private";
}

}  // namespace platform::backend
