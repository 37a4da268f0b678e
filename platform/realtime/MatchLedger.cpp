/*
 * Turns a room's events into match records (time present, kills, deaths, teams, winner), which
 * MatchesWith later sums up per account. Events reach an open room through Find and its current
 * match, the last in the room's vector, through Running. A Member holds the state of one life and
 * goes when he leaves, while his Player share stays in the match. Damage has to come before Kill
 * for the kill to be credited, since Kill looks the killer up among the victim's recorded
 * damagers.
 */
#include "platform/realtime/MatchLedger.h"

#include <algorithm>

namespace realtime {

// A closed room counts as absent here, so late events cannot alter its record; MatchesWith reads
// m_rooms directly and still sees it.
MatchLedger::Room* MatchLedger::Find(int64_t room) {
    const auto it = m_rooms.find(room);
    return it == m_rooms.end() || it->second.closedAt ? nullptr : &it->second;
}

MatchLedger::Match* MatchLedger::Running(Room& room) {
    return !room.matches.empty() && !room.matches.back().ended ? &room.matches.back() : nullptr;
}

// Moving since to now lets this run repeatedly without counting time twice: since 100 at now 130
// adds 30, and a second call at 130 adds 0. It leaves the clock running, so a caller that wants it
// stopped resets since afterwards. A clock that went back adds nothing.
void MatchLedger::Settle(Player& player) const {
    if (!player.since) return;
    player.seconds += std::max(0.0, m_now - *player.since);
    player.since = m_now;
}

MatchLedger::Player MatchLedger::ShareOf(const Member& member, double now) {
    Player player;
    player.account = member.account;
    player.since = now;
    player.team = member.team;
    return player;
}

namespace {

// The team whose count is above every other's; 0 when none is (a draw, or nothing counted).
int32_t SoleLeader(const std::map<int32_t, int32_t>& counts) {
    // For counts {1:3, 2:5, 3:5}, team 2 takes the lead from team 1 and team 3 then ties it, so
    // the result is 0. A fourth team with 6 would clear the tie and lead alone.
    int32_t leader = 0;
    int32_t best = 0;
    bool tied = false;
    for (const auto& [team, count] : counts) {
        if (team == 0 || count <= 0) continue;
        if (count > best) {
            leader = team;
            best = count;
            tied = false;
        } else if (count == best) {
            tied = true;
        }
    }
    return tied ? 0 : leader;
}

}  // namespace

// Relies on present and team as they stand at the end of the match. Whoever left earlier cannot
// win, even if his team does.
void MatchLedger::DecideWinner(Match& match) {
    switch (match.rule) {
        case WinRule::None: return;
        case WinRule::MostTeamKills:
        case WinRule::MostRoundWins: {
            match.winningTeam = SoleLeader(match.rule == WinRule::MostTeamKills ? match.teamKills : match.teamRounds);
            if (match.winningTeam == 0) return;
            for (auto& [id, player] : match.players) player.won = player.present && player.team == match.winningTeam;
            return;
        }
        case WinRule::TopKiller: {
            // Member ids follow the join order, so the first of those tied is the lowest id.
            const Player* top = nullptr;
            for (const auto& [id, player] : match.players) {
                if (player.present && player.kills > 0 && (!top || player.kills > top->kills)) top = &player;
            }
            // When the top killer has no account nobody wins; the runner-up does not move up.
            if (!top || top->account.empty()) return;
            const std::string winner = top->account;
            // Compared by account rather than member id, so every present share of the winning
            // account is marked.
            for (auto& [id, player] : match.players) player.won = player.present && player.account == winner;
            return;
        }
    }
}

void MatchLedger::OpenRoom(int64_t room) { m_rooms[room] = Room{}; }

void MatchLedger::CloseRoom(int64_t room) {
    Room* r = Find(room);
    if (!r) return;
    // The match keeps ended false, so no winner is decided and MatchesWith reports it with 0
    // rounds.
    if (Match* match = Running(*r)) {
        // Nobody is left to end it: it never ends, and everyone in it left mid-match.
        for (auto& [id, player] : match->players) {
            Settle(player);
            player.since.reset();
            player.present = false;
        }
    }
    r->members.clear();
    r->closedAt = m_now;
    // The room just closed survives this, its age being 0; older closed rooms may go.
    Expire();
}

void MatchLedger::Join(int64_t room, int32_t member, const std::string& account) {
    Room* r = Find(room);
    if (!r) return;
    // Replaces whatever stood under this id, so the member starts alive, without a team, damagers
    // or leave to respawn.
    Member& joined = r->members[member] = Member{};
    joined.account = account;
    if (Match* match = Running(*r)) match->players[member] = ShareOf(joined, m_now);
}

// Removes the member but only stops the clock of his share, so his kills, deaths and time remain
// readable for the running match.
void MatchLedger::Leave(int64_t room, int32_t member) {
    Room* r = Find(room);
    if (!r) return;
    r->members.erase(member);
    if (Match* match = Running(*r)) {
        const auto it = match->players.find(member);
        if (it != match->players.end()) {
            Settle(it->second);
            it->second.since.reset();
            it->second.present = false;
        }
    }
}

void MatchLedger::SetAccount(int64_t room, int32_t member, const std::string& account) {
    Room* r = Find(room);
    if (!r) return;
    const auto m = r->members.find(member);
    if (m == r->members.end() || m->second.account == account) return;
    m->second.account = account;
    // masterAccount is a copy that outlasts the master's membership, so it has to follow a change
    // of his account here.
    if (member == r->master) r->masterAccount = account;
    if (Match* match = Running(*r)) {
        const auto it = match->players.find(member);
        // The whole share moves to the new account, including what was earned before the change.
        if (it != match->players.end()) it->second.account = account;
    }
}

void MatchLedger::SetMaster(int64_t room, int32_t member) {
    Room* r = Find(room);
    if (!r) return;
    r->master = member;
    const auto m = r->members.find(member);
    r->masterAccount = m == r->members.end() ? std::string() : m->second.account;
}

void MatchLedger::StartMatch(int64_t room) {
    Room* r = Find(room);
    if (!r || Running(*r)) return;
    Match match;
    // Matches stay in the vector for as long as the room is kept, so the size gives the next
    // number: after two matches the new one is 3.
    match.number = static_cast<int32_t>(r->matches.size()) + 1;
    match.mode = r->mode;
    match.privateRoom = r->privateRoom;
    match.rule = r->rule;
    // Damage from before the start must not credit a kill in this match, and members who were dead
    // begin it alive. Teams carry over through ShareOf.
    for (auto& [id, member] : r->members) {
        member.dead = false;
        member.damagers.clear();
        match.players[id] = ShareOf(member, m_now);
    }
    // The vector may reallocate here, so a pointer from Running must not be kept across a start.
    r->matches.push_back(std::move(match));
    r->damageCounts = true;
}

void MatchLedger::EndMatch(int64_t room) {
    Room* r = Find(room);
    if (!r) return;
    Match* match = Running(*r);
    if (!match) return;
    // Stops each clock but leaves present alone: those still here keep it true, which DecideWinner
    // and LeftMidMatch depend on.
    for (auto& [id, player] : match->players) {
        Settle(player);
        player.since.reset();
    }
    match->ended = true;
    DecideWinner(*match);
    r->damageCounts = false;
}

// Repeats the tests of Find and Running, which are not usable from a const method.
bool MatchLedger::IsRunning(int64_t room) const {
    const auto it = m_rooms.find(room);
    return it != m_rooms.end() && !it->second.closedAt && !it->second.matches.empty() && !it->second.matches.back().ended;
}

void MatchLedger::SetDamageCounts(int64_t room, bool counts) {
    if (Room* r = Find(room)) r->damageCounts = counts;
}

void MatchLedger::Damage(int64_t room, int32_t shooter, int32_t victim) {
    Room* r = Find(room);
    // Damage between rounds or outside a match leaves no trace, so it cannot credit a later kill.
    if (!r || !r->damageCounts || !Running(*r)) return;
    const auto v = r->members.find(victim);
    if (v == r->members.end() || v->second.dead) return;
    v->second.damagers.insert(shooter);
}

void MatchLedger::Kill(int64_t room, int32_t victim, int32_t killer, LedgerKill kill) {
    Room* r = Find(room);
    if (!r) return;
    Match* match = Running(*r);
    const auto v = r->members.find(victim);
    if (!match || v == r->members.end() || v->second.dead) return;
    // Has to be read before the damagers are cleared below. With damagers {4, 7}, a death naming 7
    // is credited, while one naming 9 or the victim himself counts only as a death.
    const bool credited = killer != victim && v->second.damagers.count(killer) > 0;
    v->second.dead = true;
    v->second.damagers.clear();
    if (const auto p = match->players.find(victim); p != match->players.end()) ++p->second.deaths;
    if (!credited) return;
    // Looks in the match's shares, not the room's members, so a killer who has left since his
    // damage still gets the kill.
    if (const auto p = match->players.find(killer); p != match->players.end()) {
        ++p->second.kills;
        // Only the details are capped: after 1025 credited kills, kills is 1025 and killList holds
        // 1024.
        if (p->second.killList.size() < kMaxKillsKept) p->second.killList.push_back(kill);
        // A team's kills count for the team the killer is on now, a teammate's death included.
        ++match->teamKills[p->second.team];
    }
}

void MatchLedger::AllowRespawn(int64_t room, int32_t member) {
    Room* r = Find(room);
    if (!r) return;
    const auto m = r->members.find(member);
    // A flag, not a count: two calls before a respawn still permit only one.
    if (m != r->members.end()) m->second.respawnAllowed = true;
}

void MatchLedger::Respawn(int64_t room, int32_t member) {
    Room* r = Find(room);
    if (!r) return;
    const auto m = r->members.find(member);
    if (m == r->members.end() || !m->second.respawnAllowed) return;
    m->second.respawnAllowed = false;
    m->second.dead = false;
    // Applies to a living member too: damage done to him before the respawn no longer credits
    // anyone.
    m->second.damagers.clear();
}

void MatchLedger::SetTeam(int64_t room, int32_t member, int32_t team) {
    Room* r = Find(room);
    if (!r) return;
    const auto m = r->members.find(member);
    if (m == r->members.end()) return;
    // Kept on the member even when no match runs, so that StartMatch can copy it into his share.
    m->second.team = team;
    if (Match* match = Running(*r)) {
        const auto p = match->players.find(member);
        // Kills already added to teamKills stay with the former team; only later ones count for
        // the new one.
        if (p != match->players.end()) p->second.team = team;
    }
}

void MatchLedger::WinRound(int64_t room, int32_t team) {
    Room* r = Find(room);
    // damageCounts doubles as the mark of an open round, so another win counts only after
    // SetDamageCounts or StartMatch turns it on again.
    if (!r || !r->damageCounts) return;
    Match* match = Running(*r);
    if (!match) return;
    // The round is over: a repeat of its end counts no second win.
    r->damageCounts = false;
    // Team 0 closes the round as well, but nobody gets the win.
    if (team != 0) ++match->teamRounds[team];
}

void MatchLedger::SetMode(int64_t room, const std::string& mode) {
    if (Room* r = Find(room)) r->mode = mode;
}

void MatchLedger::SetPrivate(int64_t room, bool privateRoom) {
    if (Room* r = Find(room)) r->privateRoom = privateRoom;
}

void MatchLedger::SetWinRule(int64_t room, WinRule rule) {
    if (Room* r = Find(room)) r->rule = rule;
}

std::vector<LedgerMatch> MatchLedger::MatchesWith(const std::string& account) const {
    std::vector<LedgerMatch> found;
    if (account.empty()) return found;
    for (const auto& [sequence, room] : m_rooms) {
        // Checked here too, because Expire runs only at certain events and an outdated room may
        // still be in the map.
        if (room.closedAt && m_now - *room.closedAt > kGraceSeconds) continue;
        for (const Match& match : room.matches) {
            LedgerMatch out{sequence, match.number, match.ended, match.ended ? 1 : 0, room.masterAccount, {}, match.mode, match.privateRoom,
                            match.winningTeam};
            bool mine = false;
            // One account may have had several member ids (a rejoin): its shares add up, and it
            // left mid-match unless one of them is still there.
            for (const auto& [id, player] : match.players) {
                if (player.account.empty()) continue;
                mine = mine || player.account == account;
                LedgerPlayer* p = nullptr;
                for (LedgerPlayer& q : out.Players) {
                    if (q.Account == player.account) p = &q;
                }
                if (!p) {
                    // LeftMidMatch starts true and a single present share clears it. The team is
                    // that of the first share until a present one replaces it.
                    out.Players.push_back({player.account, 0, 0, 0.0, true, {}, player.team, false});
                    p = &out.Players.back();
                }
                p->Kills += player.kills;
                p->KillList.insert(p->KillList.end(), player.killList.begin(), player.killList.end());
                p->Deaths += player.deaths;
                // Adds the stretch still open without settling it, as this method is const: 40
                // seconds stored, since 100 and now 130 give 70.
                p->Seconds += player.seconds + (player.since ? std::max(0.0, m_now - *player.since) : 0.0);
                if (player.present) {
                    p->LeftMidMatch = false;
                    p->Team = player.team;
                }
                p->Won = p->Won || player.won;
            }
            if (mine) found.push_back(std::move(out));
        }
    }
    return found;
}

void MatchLedger::Expire() {
    // A room closed at 100 is still kept at 700, exactly 600 seconds later, and goes at any later
    // time. Open rooms have no closedAt and stay.
    std::erase_if(m_rooms, [&](const auto& entry) {
        return entry.second.closedAt && m_now - *entry.second.closedAt > kGraceSeconds;
    });
}

}  // namespace realtime
