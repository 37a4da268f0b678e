#pragma once
// What the room server tells the game backend about its rooms, so the backend can check who may
// upload a match's results for whom. It is an in-process interface between the two servers: no
// client frame reaches it, and it only reads.
//
// A member's account is the backend id it published in its identity member property (see
// RoomServerOptions::IdentityProperty); a member that published none has no account here.
#include <cstdint>
#include <string>
#include <vector>

namespace realtime {

struct DirectoryRoom {
    std::string Name;
    // Unique among every room the server has made, so a room of the same name made later is
    // another match.
    int64_t Sequence = 0;
    std::string MasterAccount;          // empty when the master published no account
    std::vector<std::string> Accounts;  // of every member, in member order
};

class RoomDirectory {
public:
    virtual ~RoomDirectory() = default;
    // The rooms that have a member with that account right now (one account may be in several
    // through several connections). Thread-safe.
    virtual std::vector<DirectoryRoom> RoomsWithMember(const std::string& account) const = 0;
};

}  // namespace realtime
