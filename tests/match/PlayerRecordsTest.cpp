/*
 * Checks the per-player match records: who is listed, their teams, kills, health, damage and
 * dropped weapons, and the team tables that decide winners. Most tests start a match, then send
 * join, team, kill and leave messages over the event bus and read the manager's records; others
 * call the manager or a record directly. The order in which records and teams were added matters
 * throughout, as it settles ties and list positions. Looking up an unknown id with Find adds a
 * record, so tests use IsExist when they ask whether one is there.
 */
#include <gtest/gtest.h>

#include <vector>

#include "backend/OwnerProfile.h"
#include "backend/PlayerWeaponData.h"
#include "core/EventManager.h"
#include "core/events/EventPlayerDisconnect.h"
#include "core/events/EventPlayerJoinRoom.h"
#include "core/events/EventPlayerJoinTeam.h"
#include "match/DroppedWeapon.h"
#include "match/EventPlayerKilled.h"
#include "match/PlayerStatManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "tests/support/LoadoutWorld.h"

namespace {

// Wraps each message in a short call, so the tests exercise the manager through the event bus
// instead of calling its handlers.
class PlayerRecords : public torvex::test::LoadoutWorld {
protected:
    static void Join(int32_t id) { EventManager::Send(EventPlayerJoinRoom::Create(PlayerJoinRoomData(id))); }
    static void JoinTeam(int32_t id, PlayerTeam team) {
        EventManager::Send(EventPlayerJoinTeam::Create(PlayerJoinTeamData(id, team)));
    }
    // Both teams travel in the message itself, so a kill can name a killer who has no record and
    // still be credited to a team.
    static void Kill(int32_t killer, PlayerTeam killerTeam, int32_t victim, PlayerTeam victimTeam) {
        EventManager::Send(EventPlayerKilled::Create(PlayerKilldData(killer, killerTeam, victim, victimTeam, 0, 0, 0)));
    }
    // The message carries team None whatever team the player was on, so the leaver has to be found
    // by id.
    static void Leave(int32_t id) {
        EventManager::Send(EventPlayerDisconnect::Create(PlayerDisconnectedData("", id, PlayerTeam::None, true, "")));
    }
    // Keeps the list's order, so comparing ids checks order as well as membership.
    static std::vector<int32_t> Ids(const std::vector<PlayerStats*>& list) {
        std::vector<int32_t> ids;
        for (const PlayerStats* record : list) ids.push_back(record->PlayerId());
        return ids;
    }
};

}  // namespace

WORLD_TEST_F(PlayerRecords, JoinTeamKillAndLeaveMessagesKeepTheRecordsAndTeamTotals) {
    StartMatch();
    PlayerStatManager& stats = *PlayerStatManager::Instance();
    // Starting the match has already added the local player, which is why his id leads the list.
    for (int32_t id : {2, 3, 4}) Join(id);
    EXPECT_EQ(Ids(stats.PlayerStatList()), (std::vector<int32_t>{kLocalId, 2, 3, 4}));

    // Player 2 is given health before he gets a team, so the change has something to remember and
    // to take away: he was alive, and joining the team leaves him at 0.
    stats.Find(2)->Health = 100;
    for (auto [id, team] : {std::pair{kLocalId, PlayerTeam::BlueTeam}, std::pair{2, PlayerTeam::BlueTeam},
                            std::pair{3, PlayerTeam::RedTeam}, std::pair{4, PlayerTeam::RedTeam}})
        JoinTeam(id, team);
    PlayerStats& two = *stats.Find(2);
    EXPECT_EQ(two.PlayerTeamValue(), PlayerTeam::BlueTeam);
    EXPECT_EQ(two.PlayerOldTeam, PlayerTeam::None);
    EXPECT_TRUE(two.WasAliveBeforeChangingTeam);
    EXPECT_EQ(two.Health, 0);
    EXPECT_TRUE(stats.IsTeamKilled(PlayerTeam::BlueTeam));
    // Everyone is brought to life before the kills, which also shows that a team stops counting as
    // killed once its players have health.
    for (int32_t id : {kLocalId, 2, 3, 4}) stats.Find(id)->Health = 100;
    EXPECT_FALSE(stats.IsTeamKilled(PlayerTeam::BlueTeam));

    // A suicide counts nothing at all.
    Kill(2, PlayerTeam::BlueTeam, 2, PlayerTeam::BlueTeam);
    EXPECT_TRUE(stats.FirstKill);
    EXPECT_EQ(two.DeathCount, 0);
    EXPECT_TRUE(stats.TeamTotalKillScores.empty());

    // The kills from here add up as follows: blue gets one from player 9 and two from the local
    // player, making 3; red gets one from player 3 and one from player 4, making 2.
    Kill(3, PlayerTeam::RedTeam, kLocalId, PlayerTeam::BlueTeam);
    EXPECT_FALSE(stats.FirstKill);
    // A killer without a record still counts the death and his team's total, and gets no record.
    Kill(9, PlayerTeam::BlueTeam, 4, PlayerTeam::RedTeam);
    // IsExist is used because Find would add the very record whose absence is being checked.
    EXPECT_FALSE(stats.IsExist(9));
    for (int i = 0; i < 2; ++i) Kill(kLocalId, PlayerTeam::BlueTeam, 3, PlayerTeam::RedTeam);
    // A team kill counts for the killer's team too.
    Kill(4, PlayerTeam::RedTeam, 3, PlayerTeam::RedTeam);

    PlayerStats& local = *stats.Find(kLocalId);
    PlayerStats& three = *stats.Find(3);
    EXPECT_EQ(local.KillCount, 2);
    EXPECT_EQ(local.DeathCount, 1);
    // Individual counts are kept on the victim's record under the killer's id: this is how often
    // player 3 killed the local player. The reverse, 2, is read from player 3's record.
    EXPECT_EQ(local.GetIndividualKillCount(3), 1);
    EXPECT_EQ(three.DeathCount, 3);
    EXPECT_EQ(three.GetIndividualKillCount(kLocalId), 2);
    EXPECT_EQ(three.GetIndividualKillCount(4), 1);
    EXPECT_EQ(stats.Find(4)->DeathCount, 1);
    EXPECT_EQ(stats.GetTeamTotalKillScore(PlayerTeam::BlueTeam), 3);
    EXPECT_EQ(stats.GetTeamTotalKillScore(PlayerTeam::RedTeam), 2);
    // The winner is given as a number, here 1 for blue with 3 kills against 2.
    EXPECT_EQ(stats.GetWinnerTeamByKillCount(), 1);

    local.Name = "Ada";
    three.Name = "Cy";
    // Ties on kills keep the order the records were added in.
    EXPECT_EQ(Ids(*stats.OrderedPlayerStatsList()), (std::vector<int32_t>{kLocalId, 3, 4, 2}));
    EXPECT_EQ(stats.GetWinnerPlayerByKillCount(), "Ada");

    // A leaver's record stays, disabled and dead, with its counts.
    Leave(3);
    EXPECT_FALSE(three.Enabled);
    EXPECT_TRUE(three.IsDead());
    EXPECT_EQ(three.KillCount, 1);
    EXPECT_EQ(stats.TotalPlayerCount(), 4);
    // Only player 4 is counted for red, although the leaver's record is still in the list and in
    // the total of 4.
    EXPECT_EQ(stats.GetSelectedTeamPlayerCount(PlayerTeam::RedTeam), 1);
    EXPECT_EQ(Ids(*stats.OrderedPlayerStatsList()), (std::vector<int32_t>{kLocalId, 4, 2}));
    Leave(42);  // nobody: nothing happens
    EXPECT_EQ(stats.TotalPlayerCount(), 4);

    // The same id joining again gets a fresh record at the end.
    Join(3);
    EXPECT_EQ(Ids(stats.PlayerStatList()), (std::vector<int32_t>{kLocalId, 2, 4, 3}));
    EXPECT_TRUE(stats.Find(3)->Enabled);
    EXPECT_EQ(stats.Find(3)->KillCount, 0);

    // A new round clears the counts and both team tables; teams stay.
    stats.ResetAll();
    EXPECT_EQ(local.KillCount, 0);
    EXPECT_EQ(local.GetIndividualKillCount(3), 0);
    EXPECT_EQ(local.PlayerTeamValue(), PlayerTeam::BlueTeam);
    EXPECT_TRUE(stats.TeamTotalKillScores.empty());
    // With all kills back at zero there is no winning player, even though the local record is
    // still there with its name.
    EXPECT_EQ(stats.GetWinnerPlayerByKillCount(), "");
}

WORLD_TEST(PlayerRecordTables, WinnersComeFromTheTeamTablesInInsertionOrder) {
    struct Case {
        std::vector<PlayerTeam> roundWins;  // in the order the rounds were won
        std::vector<PlayerTeam> readFirst;  // teams read (so inserted at 0) before any win
        int32_t winner;
    };
    const PlayerTeam blue = PlayerTeam::BlueTeam;
    const PlayerTeam red = PlayerTeam::RedTeam;
    // With 2 rounds each, the team entered in the table first wins: blue first gives 1, red first
    // gives 2. A higher score beats that order, so red with one win still beats a blue entered
    // earlier at 0. If no team has a win the result is -1, whether the table is empty or filled
    // with zeros.
    const std::vector<Case> cases = {
        {{}, {}, -1},
        {{}, {blue, red}, -1},
        {{blue, red, red, blue}, {}, 1},
        {{red, blue, blue, red}, {}, 2},
        {{blue, red, red}, {}, 2},
        {{red}, {blue}, 2},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        auto* stats = engine::GameObject::Create("Stats")->AddComponent<PlayerStatManager>();
        // Reading a score is not neutral: it enters the team at 0 and so fixes its place in the
        // order. These reads therefore come before the wins.
        for (PlayerTeam team : cases[i].readFirst) EXPECT_EQ(stats->GetTeamRoundScore(team), 0);
        for (PlayerTeam team : cases[i].roundWins) stats->IncreaseRoundScore(team);
        EXPECT_EQ(stats->GetWinnerTeamByRoundScore(), cases[i].winner) << "case " << i;
        // No kills: a tie, and asking inserts nothing.
        EXPECT_EQ(stats->GetWinnerTeamByKillCount(), 3) << "case " << i;
        EXPECT_TRUE(stats->TeamTotalKillScores.empty()) << "case " << i;
        EXPECT_EQ(stats->GetWinnerPlayerByKillCount(), "") << "case " << i;
        // Each case gets its own manager, removed at once, so neither scores nor insertion order
        // carry over into the next case.
        engine::DestroyImmediate(stats->GetGameObject());
    }
}

WORLD_TEST_F(PlayerRecords, ARecordKeepsHealthDamageAndCountsInRange) {
    StartMatch();
    // Player 5 never joined; Find creates his record here.
    PlayerStats& record = *PlayerStatManager::Instance()->Find(5);
    record.Health = 100;
    // 100 - 150 would be negative, so health stops at 0.
    record.DecreaseHealth(150);
    EXPECT_EQ(record.Health, 0);

    record.SaveTakenDamage(5, 40);  // from himself: not kept
    record.SaveTakenDamage(2, 30);
    // Damage from the same attacker adds up, 30 + 25 = 55, while each attacker keeps a separate
    // sum.
    record.SaveTakenDamage(2, 25);
    record.SaveTakenDamage(3, 10);
    EXPECT_EQ(record.GetSavedDamage(5), 0);
    EXPECT_EQ(record.GetSavedDamage(2), 55);
    EXPECT_EQ(record.GetSavedDamage(3), 10);

    // Negative amounts must not push the counts below zero, neither the kills nor the per-killer
    // count on the victim.
    record.AddKill(-1);
    record.AddDeath(2, -1);
    EXPECT_EQ(record.KillCount, 0);
    EXPECT_EQ(record.GetIndividualKillCount(2), 0);
    record.ChangePing(-5);
    record.ChangePing(0);
    EXPECT_EQ(record.Ping, 0);
    record.ChangePing(80);
    EXPECT_EQ(record.Ping, 80);

    // Two changes are needed to see the old team: after None to red to blue, the remembered one is
    // red, the team just left.
    record.ChangeTeam(PlayerTeam::RedTeam, false);
    record.ChangeTeam(PlayerTeam::BlueTeam, false);
    EXPECT_EQ(record.PlayerOldTeam, PlayerTeam::RedTeam);
    // A reset restores health and forgets damage, but ping and team outlast it, as they belong to
    // the player and not to the round.
    record.Reset();
    EXPECT_EQ(record.Health, PlayerStats::kFullHealth);
    EXPECT_EQ(record.GetSavedDamage(2), 0);
    EXPECT_EQ(record.Ping, 80);
    EXPECT_EQ(record.PlayerTeamValue(), PlayerTeam::BlueTeam);
}

WORLD_TEST_F(PlayerRecords, DroppedWeaponsKeepTheirPositionsAndPassToTheLocalRecordWhenTheirOwnerLeaves) {
    using PlayerService::Data::PlayerWeaponData;
    StartMatch();
    PlayerStatManager& stats = *PlayerStatManager::Instance();
    for (int32_t id : {2, 3}) Join(id);
    const auto owner = std::make_shared<PlayerService::Data::OwnerProfile>("Player2", "two", int16_t{2});
    const auto source = PlayerWeaponData::Create(kRifle, 0, 2, 1, 0, owner);
    std::vector<std::shared_ptr<PlayerWeaponData>> weapons;
    // Copies of one weapon each get their own unique id. Removal goes by that id, so copies
    // sharing one would be removed together.
    for (int i = 0; i < 3; ++i) weapons.push_back(PlayerWeaponData::Copy(source));
    ASSERT_NE(weapons[0]->UniqueId(), weapons[1]->UniqueId());

    PlayerStats& two = *stats.Find(2);
    // The x coordinate equals the weapon's index, so a position that slipped to another weapon
    // after a removal would be noticed. Weapons and positions are two lists matched by index and
    // must shrink together.
    for (int i = 0; i < 3; ++i) two.AddDroppedWeapon(weapons[i], glm::vec3(static_cast<float>(i), 0.0f, 0.0f));
    two.AddDroppedWeapon(nullptr, glm::vec3(9.0f));
    // Removing the second also clears the entry without a weapon; the others keep their positions.
    stats.RemoveDroppedWeapon(weapons[1]->UniqueId());
    EXPECT_EQ(two.DroppedWeapons(), (std::vector{weapons[0], weapons[2]}));
    EXPECT_EQ(two.DroppedWeaponsPositions(), (std::vector{glm::vec3(0.0f), glm::vec3(2.0f, 0.0f, 0.0f)}));

    // The local player inherits the list with its positions, so the dropped weapons keep a record
    // that can answer for them.
    Leave(2);
    PlayerStats& local = *stats.Find(kLocalId);
    EXPECT_EQ(local.DroppedWeapons(), (std::vector{weapons[0], weapons[2]}));
    EXPECT_EQ(local.DroppedWeaponsPositions(), (std::vector{glm::vec3(0.0f), glm::vec3(2.0f, 0.0f, 0.0f)}));
    // The leaver keeps his list; a weapon picked up later leaves both.
    EXPECT_EQ(two.DroppedWeapons(), (std::vector{weapons[0], weapons[2]}));
    auto* dropped = engine::GameObject::Create("Dropped")->AddComponent<DroppedWeapon>();
    dropped->PlayerWeaponData = weapons[0];
    // Picking up equips the weapon, makes player 3 its wielder and removes it from each record
    // that lists it. Since both the leaver and the local player do, clearing only one would leave
    // a stale entry.
    stats.PickUpWeapon(3, *dropped);
    EXPECT_EQ(stats.Find(3)->Inventory().EquippedWeapon(), weapons[0]);
    EXPECT_EQ(weapons[0]->WielderId(), 3);
    for (const PlayerStats* record : {&local, &two}) {
        EXPECT_EQ(record->DroppedWeapons(), std::vector{weapons[2]});
        EXPECT_EQ(record->DroppedWeaponsPositions(), std::vector{glm::vec3(2.0f, 0.0f, 0.0f)});
    }

    // Without a local record they go to the first player still in, never back to the leaver.
    stats.Remove(kLocalId);
    stats.Find(3)->AddDroppedWeapon(weapons[1], glm::vec3(5.0f));
    Join(4);
    // Player 2 comes earlier in the list but has already left, and player 3 is leaving now, so
    // player 4 is the first one who can take the weapon.
    Leave(3);
    EXPECT_EQ(stats.Find(4)->DroppedWeapons(), std::vector{weapons[1]});
    EXPECT_EQ(stats.Find(4)->DroppedWeaponsPositions(), std::vector{glm::vec3(5.0f)});
}

WORLD_TEST_F(PlayerRecords, ANewRecordIsDeadWithoutATeamAndTakesItsNameAndTeamByNumber) {
    StartMatch();
    PlayerStatManager& stats = *PlayerStatManager::Instance();
    PlayerStats& named = *stats.Create(6, "Rook77");
    EXPECT_EQ(named.Name, "Rook77");
    EXPECT_EQ(named.Health, 0);
    EXPECT_TRUE(named.IsDead());
    EXPECT_EQ(named.PlayerTeamValue(), PlayerTeam::None);
    EXPECT_EQ(stats.Find(7)->Name, "") << "no bridge, no backend record: no name";
    // Creating id 6 a second time replaces the record that named refers to, so that reference is
    // not used again and the record is fetched anew below.
    const PlayerStats* again = stats.Create(6, "Again");
    EXPECT_EQ(stats.Find(6), again) << "the same id's record is replaced";
    // The local player, 6 and 7: the lookup of 7 above added a record, while the second Create for
    // 6 replaced one.
    EXPECT_EQ(stats.TotalPlayerCount(), 3);

    // By number: neither the old team nor the alive flag is remembered; a number that is no team
    // changes nothing.
    PlayerStats& six = *stats.Find(6);
    six.ChangeTeam(PlayerTeam::BlueTeam, false);
    six.Health = 100;
    // The cast selects the overload that takes a number. Unlike the one taking a PlayerTeam, it
    // leaves the old team at None, although the player was on blue.
    six.ChangeTeam(static_cast<int32_t>(PlayerTeam::RedTeam), false);
    EXPECT_EQ(six.PlayerTeamValue(), PlayerTeam::RedTeam);
    EXPECT_EQ(six.PlayerOldTeam, PlayerTeam::None);
    EXPECT_EQ(six.Health, 100);
    // When changing by number the second argument decides about health: false left it at 100
    // above, true sets it to 0.
    six.ChangeTeam(static_cast<int32_t>(PlayerTeam::BlueTeam), true);
    EXPECT_EQ(six.PlayerTeamValue(), PlayerTeam::BlueTeam);
    EXPECT_EQ(six.Health, 0);
    EXPECT_FALSE(six.WasAliveBeforeChangingTeam);
    // Covers a number below the range, one just above the known teams and one far outside; each
    // leaves the player on blue.
    for (int32_t bad : {-1, 4, 200}) six.ChangeTeam(bad, true);
    EXPECT_EQ(six.PlayerTeamValue(), PlayerTeam::BlueTeam);
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "cannot change to team 200"));
    six.UpdateName("Vex");
    EXPECT_EQ(six.Name, "Vex");

    // Every inventory empties; the local one takes the mode's own weapons again.
    LocalInventory().BoughtWeapon(kShotgun, -1);
    const Remote remote = AddRemoteAvatar(2);
    GiveRemoteWeapon(remote, kRifle);
    stats.ResetAllInventoryToDefault(Defaults.get());
    std::vector<uint8_t> carried;
    // Walks CarriedSlots because the order matters here; at() would throw if a listed slot had no
    // weapon behind it.
    for (SlotTypes slot : LocalInventory().CarriedSlots) carried.push_back(LocalInventory().CarriedWeapons.at(slot)->WeaponId());
    EXPECT_EQ(carried, (std::vector<uint8_t>{kKnife, kPistol, kRifle}));
    EXPECT_TRUE(remote.Stats->Inventory().CarriedWeapons.empty());
}

WORLD_TEST_F(PlayerRecords, StatesAndPlacesFollowTheRegistryAndTheIds) {
    StartMatch();
    PlayerStatManager& stats = *PlayerStatManager::Instance();
    // Added out of id order: 5, 3, 4 after the local player (id 1).
    for (int32_t id : {5, 3, 4}) Join(id);
    for (auto [id, team] : {std::pair{kLocalId, PlayerTeam::RedTeam}, std::pair{5, PlayerTeam::RedTeam},
                            std::pair{3, PlayerTeam::BlueTeam}, std::pair{4, PlayerTeam::RedTeam}})
        JoinTeam(id, team);
    // Health and kills are set directly, so the states and the ranking do not depend on kill
    // messages.
    stats.Find(5)->Health = 100;
    stats.Find(5)->KillCount = 2;
    stats.Find(4)->KillCount = 1;
    Leave(3);

    using State = PlayerStatManager::PlayerStateData::State;
    const auto states = stats.GetPlayerStates();
    ASSERT_EQ(states.size(), 4u);
    // One entry per record in the order added: local, 5, 3, 4. The leaver keeps his place but
    // reports no team, and players who never got health count as dead.
    const std::vector<std::pair<PlayerTeam, State>> expected = {{PlayerTeam::RedTeam, State::Dead},
                                                                {PlayerTeam::RedTeam, State::Alive},
                                                                {PlayerTeam::None, State::Disabled},
                                                                {PlayerTeam::RedTeam, State::Dead}};
    for (size_t i = 0; i < states.size(); ++i) {
        EXPECT_EQ(states[i].PlayerTeam, expected[i].first) << i;
        EXPECT_EQ(states[i].PlayerState, expected[i].second) << i;
    }
    // Ranked by kills, 2, 1 and 0, whether alive or not; the alive list below keeps only player 5,
    // the one with health.
    EXPECT_EQ(Ids(stats.GetOrderedTeamPlayers(PlayerTeam::RedTeam)), (std::vector<int32_t>{5, 4, kLocalId}));
    EXPECT_EQ(Ids(stats.GetAliveTeamPlayers(PlayerTeam::RedTeam)), std::vector<int32_t>{5});
    EXPECT_TRUE(stats.IsTeamKilled(PlayerTeam::BlueTeam));  // its only player left

    // The local player (id 1) is first by id, in his team and overall.
    EXPECT_EQ(stats.PlayerTeamIndex(), 0);
    EXPECT_EQ(stats.PlayerGlobalIndex(), 0);
    // The local player moves to blue and is joined there by id 0. Although that record was added
    // last, its lower id puts it first, so the local player's place goes from 0 to 1 both in the
    // team and overall.
    JoinTeam(kLocalId, PlayerTeam::BlueTeam);
    Join(0);
    JoinTeam(0, PlayerTeam::BlueTeam);
    EXPECT_EQ(stats.PlayerTeamIndex(), 1);
    EXPECT_EQ(stats.PlayerGlobalIndex(), 1);
}
