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

// A kill as its victim reported it.
struct LedgerKill {
    int32_t WeaponId = 0;  // 0 when the report carried no weapon record
    bool Headshot = false;
};

// One account's share of a match the room server relayed.
struct LedgerPlayer {
    std::string Account;
    int32_t Kills = 0;   // credited as the room's receivers credit them
    int32_t Deaths = 0;
    double Seconds = 0.0;  // time as a member while the match ran
    bool LeftMidMatch = false;  // he was not in the room when it ended (or is not now, while it runs)
    std::vector<LedgerKill> KillList;  // the credited kills, in order
    int32_t Team = 0;   // his team when the match ended (or now, while it runs); 0: none
    bool Won = false;   // the match ended with him on the winning side
};

// A match of one room, from its start to its end as the room's master published them.
struct LedgerMatch {
    int64_t Room = 0;   // the room's Sequence
    int32_t Match = 0;  // the room's first match is 1
    bool Ended = false;
    int32_t Rounds = 0;  // 1 once ended
    std::string MasterAccount;  // the room's master now, or when the room closed
    std::vector<LedgerPlayer> Players;  // every account that was a member while it ran
    std::string Mode;          // the mode's name as the room published it at the start; empty when not known
    bool PrivateRoom = false;  // the room was published as private at the start
    int32_t WinningTeam = 0;   // the team that won it, once ended; 0: none (a draw, no team rule)

    const LedgerPlayer* Find(const std::string& account) const {
        for (const LedgerPlayer& p : Players) {
            if (p.Account == account) return &p;
        }
        return nullptr;
    }
};

class RoomDirectory {
public:
    virtual ~RoomDirectory() = default;
    // The rooms that have a member with that account right now (one account may be in several
    // through several connections). Thread-safe.
    virtual std::vector<DirectoryRoom> RoomsWithMember(const std::string& account) const = 0;
    // The matches the account took part in that the server still remembers (see MatchLedger), in
    // the order they started; none from a directory that keeps no ledger. Thread-safe.
    virtual std::vector<LedgerMatch> MatchesWith(const std::string& /*account*/) const { return {}; }
};

}  // namespace realtime
