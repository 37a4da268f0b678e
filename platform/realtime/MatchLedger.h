#pragma once
// What the room server saw of the matches in its rooms, so the backend pays only for those: when a
// match started and ended as the room's master published it, who was a member while it ran and for
// how long, the kills and deaths the server relayed, each member's team and who won. What the
// calls and room values mean is the game's: a RoomObserver reads them and tells the ledger. A room's matches stay readable until it
// has been closed for kGraceSeconds, so a player who left can be settled afterwards.
//
// Not thread-safe: the room server calls it under its own lock. Times are the server's clock,
// given with SetNow before each event.
#include "platform/realtime/RoomDirectory.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace realtime {

// How a match's winner is decided when it ends.
enum class WinRule {
    None,           // nobody wins
    MostTeamKills,  // the team with more credited kills than any other (kills count for the killer's team)
    MostRoundWins,  // the team that won more rounds than any other
    TopKiller,      // the member still in the room with the most credited kills, the first to join of those tied
};

class MatchLedger {
public:
    static constexpr double kGraceSeconds = 600.0;
    // The kills a player's share keeps with their weapon; more still count, without their details.
    static constexpr size_t kMaxKillsKept = 1024;

    void SetNow(double now) { m_now = now; }

    // The room server's events.
    void OpenRoom(int64_t room);
    void CloseRoom(int64_t room);
    void Join(int64_t room, int32_t member, const std::string& account);
    void Leave(int64_t room, int32_t member);
    // A member's account became known or changed (an identity published after the join).
    void SetAccount(int64_t room, int32_t member, const std::string& account);
    void SetMaster(int64_t room, int32_t member);

    // The observer's word. A start while a match runs, and an end while none does, change nothing.
    void StartMatch(int64_t room);
    void EndMatch(int64_t room);
    bool IsRunning(int64_t room) const;
    // While off, damage is not recorded (the round is over for the receivers); on at a start.
    void SetDamageCounts(int64_t room, bool counts);
    // Damage the shooter did to the victim; it credits a kill of that victim until he dies.
    void Damage(int64_t room, int32_t shooter, int32_t victim);
    // The victim reports his death naming the killer: a death for him, and a kill for the killer
    // only when the killer damaged him in this life; otherwise the death credits nobody. A dead
    // victim's further reports are ignored until he respawns.
    void Kill(int64_t room, int32_t victim, int32_t killer, LedgerKill kill = {});
    // The master placed the member: his next respawn report counts. A respawn report without it
    // is ignored, so a dead member cannot be killed again at will.
    void AllowRespawn(int64_t room, int32_t member);
    void Respawn(int64_t room, int32_t member);
    // The member's team as he published it (0: none); the match keeps the one he has at its end.
    void SetTeam(int64_t room, int32_t member, int32_t team);
    // The master's round winner (0: none); it ends the round, so a round counts one winner at most.
    void WinRound(int64_t room, int32_t team);
    // What the room publishes of itself; a match takes them as they stand at its start.
    void SetMode(int64_t room, const std::string& mode);
    void SetPrivate(int64_t room, bool privateRoom);
    void SetWinRule(int64_t room, WinRule rule);

    std::vector<LedgerMatch> MatchesWith(const std::string& account) const;
    // Forgets the rooms closed more than kGraceSeconds ago.
    void Expire();

private:
    struct Member {
        std::string account;
        bool dead = false;
        bool respawnAllowed = false;
        int32_t team = 0;
        std::set<int32_t> damagers;  // in this life
    };
    struct Player {  // one member id's share of a match
        std::string account;
        int32_t kills = 0;
        std::vector<LedgerKill> killList;
        int32_t deaths = 0;
        double seconds = 0.0;
        std::optional<double> since;  // in the room since then while the match runs
        bool present = true;
        int32_t team = 0;
        bool won = false;
    };
    struct Match {
        int32_t number = 0;
        bool ended = false;
        std::string mode;
        bool privateRoom = false;
        WinRule rule = WinRule::None;
        std::map<int32_t, int32_t> teamKills;   // by team
        std::map<int32_t, int32_t> teamRounds;  // by team
        int32_t winningTeam = 0;
        std::map<int32_t, Player> players;  // by member id
    };
    struct Room {
        std::map<int32_t, Member> members;
        int32_t master = 0;
        std::string masterAccount;
        std::vector<Match> matches;
        bool damageCounts = false;
        std::string mode;
        bool privateRoom = false;
        WinRule rule = WinRule::None;
        std::optional<double> closedAt;
    };

    Room* Find(int64_t room);
    static Match* Running(Room& room);
    void Settle(Player& player) const;  // adds the time since it was last settled
    static Player ShareOf(const Member& member, double now);
    static void DecideWinner(Match& match);

    double m_now = 0.0;
    std::map<int64_t, Room> m_rooms;
};

}  // namespace realtime
