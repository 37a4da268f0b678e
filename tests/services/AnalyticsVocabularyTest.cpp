// What each game message queues in the batch file, in a match scene with a local player (id 1)
// who owns the rifle, pistol and knife and carries no secondary weapon.
#include "tests/support/LoadoutWorld.h"

#include "backend/BackendDataManager.h"
#include "backend/BackendLocalLayer.h"
#include "backend/PlayerBackendData.h"
#include "backend/PlayerWeaponData.h"
#include "core/EventManager.h"
#include "core/events/EventEarnVirtualCurrency.h"
#include "core/events/EventGameFinish.h"
#include "core/events/EventHUDChange.h"
#include "core/events/EventMatchMakingComplete.h"
#include "core/events/EventPlayerJoinRoom.h"
#include "core/events/EventPlayerLevelUp.h"
#include "core/events/EventPlayerLogin.h"
#include "core/events/EventPlayerSignUp.h"
#include "core/events/EventPlayerSpawn.h"
#include "core/events/EventScreenChange.h"
#include "core/events/EventSpendVirtualCurrency.h"
#include "core/events/EventTutorialBegin.h"
#include "core/events/EventTutorialComplete.h"
#include "core/events/EventUnlockAchievement.h"
#include "core/Utility.h"
#include "match/EventPlayerKilled.h"
#include "match/GameModeBase.h"
#include "match/MatchEndSettings.h"
#include "menu/LevelSystem.h"
#include "platform/engine/DataFiles.h"
#include "platform/engine/GameObject.h"
#include "services/AnalyticsManager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

using PlayerService::Local::BackendLocalLayer;
using Ruvelle::Analytics::AnalyticsManager;

namespace {

// Fixture that plays one message at a time against a running match and reads back what it added to
// the batch file. SetUpWorld prepares the state that the expected lines quote: the mode name, the
// scene index, and the local record with its id, level and pistol. A test then sends a message and
// compares NewLines() with the full text it expects, so names, fields, field order and values are
// all checked together.
class AnalyticsVocabulary : public torvex::test::LoadoutWorld {
protected:
    void SetUpWorld() override {
        LoadoutWorld::SetUpWorld();
        local = engine::GameObject::Create("BackendLocalLayer")->AddComponent<BackendLocalLayer>();
        // The loading scene's manager, which the match world holds as the app does.
        analytics = AnalyticsManager::Instance();
        // The bare subscript is used for its side effect: each of the three weapons gets an entry
        // in Levels before the match starts.
        for (uint8_t id : {kRifle, kPistol, kKnife}) Levels[id];
        // Only the melee and primary slots get a definition. The secondary stays unset, which the
        // spawn lines report as secondary_weapon=-1.
        Defaults = std::make_shared<DefaultInventory>();
        Defaults->_melee = Definition(kKnife);
        Defaults->_primary = Definition(kRifle);
        StartMatch();
        // This name is the prefix of lines such as TDM_player_spawned. It is set on the running
        // game mode, so it has to follow StartMatch. The game finish and matchmaking messages name
        // a mode themselves, hence their FFA lines.
        Scene().Controller->CurrentGameMode()->GameModeName = "TDM";
        // The id comes back as userID in the failure lines, and the level set below it as level=7
        // in the spawn and join lines.
        local->Id = "local";
        local->Level = 7;
        // The pistol's entry is taken over from the backend list. Deaths with the pistol in hand
        // expect Weapon_3_1, while the row with the knife, which gets no entry here, expects
        // Weapon_9_undefined.
        local->Weapons[kPistol] = PlayerService::Data::BackendDataManager::Instance()->BackendDataList()["local"]->Weapons().at(kPistol);
        // The scene index as text is the level_name of the expected lines, except for the game
        // finish row, whose message brings its own 4.
        map = std::to_string(World().Scenes().ActiveSceneIndex());
    }

    // The new lines of the batch file, each as its name and its fields (texts as they are stored).
    std::vector<std::string> NewLines() {
        // If there is no batch file to read, the result is empty and the cursor stays where it
        // was.
        const auto lines = engine::DataFiles::Current()->ReadLines(AnalyticsManager::kBatchFileName);
        std::vector<std::string> out;
        if (!lines) return out;
        for (size_t i = seen; i < lines->size(); ++i) {
            // Each line is a JSON object in Base64. ordered_json keeps the keys in stored order,
            // so the expected strings also check the order of the fields; the plain json type
            // would sort them by name.
            const auto json = nlohmann::ordered_json::parse(Utility::Base64Decode((*lines)[i]));
            std::string text = json["Name"].get<std::string>();
            for (const auto& [key, value] : json["Fields"].items()) {
                // Strings are taken raw because the quotes in the expected lines are part of the
                // stored text. Calling dump on them would escape those quotes and add a second
                // pair. Numbers have no such problem and are dumped, so 3.0 keeps its decimal.
                text += " " + key + "=" + (value.is_string() ? value.get<std::string>() : value.dump());
            }
            out.push_back(text);
        }
        // Moving the cursor to the end means a line is returned once. A test can therefore skip
        // lines by calling NewLines and dropping the result.
        seen = lines->size();
        return out;
    }
    // The unique id of the weapon the local player carries in the slot.
    int64_t Carried(SlotTypes slot) { return Loadout().CarriedWeapons().at(slot)->UniqueId(); }
    // The teams are fixed, even where killer and victim are the same player. uniqueId stands for
    // one weapon instance, whereas victimWeapon is a weapon id. Part 3 is expected as Head and 2
    // as Torso; 9 has no name and appears as the number.
    static PlayerKilldData Kill(int32_t killer, int32_t victim, int64_t uniqueId, uint8_t victimWeapon, uint8_t part) {
        return PlayerKilldData(killer, PlayerTeam::RedTeam, victim, PlayerTeam::BlueTeam, uniqueId, victimWeapon, part);
    }

    BackendLocalLayer* local = nullptr;
    AnalyticsManager* analytics = nullptr;
    std::string map;
    // Index of the first unread line. It starts at 0, so anything queued during set-up would show
    // up in a test's first comparison.
    size_t seen = 0;
};

}  // namespace

WORLD_TEST_F(AnalyticsVocabulary, EachMessageQueuesItsMeasurement) {
    constexpr int32_t kRemote = 7;
    // The slots must be filled before Carried looks up the primary one, since at throws for a slot
    // that is absent.
    Loadout().ResetInventory(Defaults.get());
    const int64_t rifle = Carried(SlotTypes::Primary);
    // No carried weapon has the instance id 424242, so the killer text can only use the weapon id
    // set on the next line: Weapon_1_undefined, against Weapon_1_1 for the real rifle.
    PlayerKilldData unregistered = Kill(kRemote, kLocalId, 424242, kKnife, 9);
    unregistered.SetWeaponId(kRifle);
    struct Row {
        const char* what;
        // Wrapped in a function so that a message goes out when its row is reached, not while the
        // table is built. The lambdas with [&] refer to rifle and unregistered, which outlive the
        // loop.
        std::function<void()> send;
        // An empty list is a check too: the message must queue nothing, as with a remote player's
        // join, spawn or death.
        std::vector<std::string> queued;
    };
    // The amounts come from LevelSystem itself, so the level up row checks the names, the order
    // and the method, not the sums. Its method=2 is not the level reached: the lines for level 3
    // in a later test carry the same value.
    const std::string soft = std::to_string(LevelSystem::SoftCurrencyReward(2));
    const std::string hard = std::to_string(LevelSystem::HardCurrencyReward(2));
    // The rows share one world and run in this order, so what one changes is still there for the
    // next. The local spawn stands first, while the loadout is as ResetInventory left it.
    const Row rows[] = {
        {"local spawn",
         [] { EventManager::Send(EventPlayerSpawn::Create(PlayerSpawnData(kLocalId))); },
         {"TDM_player_spawned level_name=" + map + " level=7 primary_weapon=1 secondary_weapon=-1"}},
        {"level up", [] { EventManager::Send(EventPlayerLevelUp::Create(2)); },
         {"earn_virtual_currency virtual_currency_name=\"SoftCurrency\" value=" + soft + " method=2",
          "earn_virtual_currency virtual_currency_name=\"HardCurrency\" value=" + hard + " method=2",
          "level_up level=2"}},
        {"local join", [] { EventManager::Send(EventPlayerJoinRoom::Create(PlayerJoinRoomData(kLocalId))); },
         {"TDM_level_start level_name=" + map + " level=7"}},
        {"remote join", [] { EventManager::Send(EventPlayerJoinRoom::Create(PlayerJoinRoomData(kRemote))); }, {}},
        {"game finish", [] { EventManager::Send(EventGameFinish::Create("FFA", 4, 1, 3, 5, 2, 120)); },
         {"FFA_level_end level_name=4 success=1 level=3 kill_count=5 death_count=2 experience=120"}},
        {"local death",
         [&] { EventManager::Send(EventPlayerKilled::Create(Kill(kRemote, kLocalId, rifle, kPistol, 3))); },
         {"TDM_player_died level_name=" + map +
          " body_part=\"Head\" killer_weapon=\"Weapon_1_1\" victim_weapon=\"Weapon_3_1\""}},
        {"local death, weapon 0",
         [] { EventManager::Send(EventPlayerKilled::Create(Kill(kRemote, kLocalId, 0, kPistol, 3))); },
         {"TDM_player_died level_name=" + map + " body_part=\"None\" killer_weapon=\"suicide\" victim_weapon=\"Weapon_3_1\""}},
        {"local death, unknown instance, body part and own weapon",
         [&] { EventManager::Send(EventPlayerKilled::Create(unregistered)); },
         {"TDM_player_died level_name=" + map +
          " body_part=\"9\" killer_weapon=\"Weapon_1_undefined\" victim_weapon=\"Weapon_9_undefined\""}},
        {"local kill", [&] { EventManager::Send(EventPlayerKilled::Create(Kill(kLocalId, kRemote, rifle, kPistol, 2))); },
         {"TDM_player_killed killer_weapon=1"}},
        {"killing oneself",
         [&] { EventManager::Send(EventPlayerKilled::Create(Kill(kLocalId, kLocalId, rifle, kPistol, 2))); },
         {"TDM_player_died level_name=" + map +
          " body_part=\"Torso\" killer_weapon=\"Weapon_1_1\" victim_weapon=\"Weapon_3_1\""}},
        {"remote death", [] { EventManager::Send(EventPlayerKilled::Create(Kill(kRemote, 8, 0, kPistol, 2))); }, {}},
        {"remote spawn", [] { EventManager::Send(EventPlayerSpawn::Create(PlayerSpawnData(kRemote))); }, {}},
        {"sign-up", [] { EventManager::Send(EventPlayerSignUp::Create(0, "local")); }, {"sign_up sign_up_method=0"}},
        {"login", [] { EventManager::Send(EventPlayerLogin::Create(0)); }, {"login sign_up_method=0"}},
        {"tutorial begin", [] { EventManager::Send(EventTutorialBegin::Create()); }, {"tutorial_begin"}},
        {"tutorial complete", [] { EventManager::Send(EventTutorialComplete::Create()); }, {"tutorial_complete"}},
        {"hud change", [] { EventManager::Send(EventHUDChange::Create(2)); }, {"hud_change change_mode=2"}},
        {"mission reward", [] { EventManager::Send(EventEarnVirtualCurrency::Create("HardCurrency", 8, 4)); },
         {"earn_virtual_currency virtual_currency_name=\"HardCurrency\" value=8 method=4"}},
        {"spend", [] { EventManager::Send(EventSpendVirtualCurrency::Create("Big Chest", "HardCurrency", 50)); },
         {"spend_virtual_currency item_name=\"Big_Chest\" virtual_currency_name=\"HardCurrency\" value=50"}},
        {"achievement", [] { EventManager::Send(EventUnlockAchievement::Create("five_wins")); },
         {"unlock_achievement achievement_id=\"five_wins\""}},
        {"lobby matchmaking",
         [] { EventManager::Send(EventMatchMakingComplete::Create(GameModeTypes::TDM, 12.5f, false, 200, 6, true)); },
         {"TDM_matchmaking_completed elapsed_time=12.5 elo_range=200 player_count=6 is_Lobby=1"}},
        {"quick matchmaking",
         [] { EventManager::Send(EventMatchMakingComplete::Create(GameModeTypes::FFA, 3.0f, false, 100, 2, false)); },
         {"FFA_matchmaking_completed elapsed_time=3.0 elo_range=100 player_count=2 is_Lobby=0"}},
        {"screen change", [] { EventManager::Send(EventScreenChange::Create("Harbor")); }, {}},
    };
    for (const Row& row : rows) {
        row.send();
        // NewLines moves the cursor even when the comparison fails, so a wrong row is reported
        // once and does not spill into the next.
        EXPECT_EQ(NewLines(), row.queued) << row.what;
    }
}

WORLD_TEST_F(AnalyticsVocabulary, AHandlerThatFailsQueuesItsFailureInstead) {
    const int32_t before = analytics->BatchedEventsCount();
    // Weapon 99 is in no catalog.
    EventManager::Send(EventPlayerKilled::Create(Kill(7, kLocalId, 0, 99, 3)));
    const auto lines = NewLines();
    // This must stop the test on a wrong count, because the next line indexes the first element.
    ASSERT_EQ(lines.size(), 1u);
    // rfind with position 0 matches only at the start, so this is a prefix check that leaves the
    // exception's wording open.
    EXPECT_EQ(lines[0].rfind("failure_player_died userID=\"local\" exception=", 0), 0u) << lines[0];
    // The counter rises by two although only one line was added, so it must not be read as the
    // number of lines.
    EXPECT_EQ(analytics->BatchedEventsCount(), before + 2);

    // Without an id the userID field is left out altogether, not written empty: exception follows
    // the name directly.
    local->Id.clear();
    EventManager::Send(EventPlayerKilled::Create(Kill(7, kLocalId, 0, 99, 3)));
    const auto withoutId = NewLines();
    ASSERT_EQ(withoutId.size(), 1u);
    EXPECT_EQ(withoutId[0].rfind("failure_player_died exception=", 0), 0u) << withoutId[0];
}

// A lost match pays the experience that takes level 1 over its bar: the file then holds the two
// earn measurements of the level's rewards ahead of the level-up.
WORLD_TEST_F(AnalyticsVocabulary, ALevelUpThroughAMatchQueuesItsRewardsFirst) {
    // Pins the reward table, because the rows spell out 1000 and 5 for level 2.
    LevelSystem::SetRewardData(RewardData::Defaults());
    struct Row {
        int32_t experienceForALoss;
        std::vector<std::string> queued;
    };
    // Starting from 299, a loss worth 5 gives 304 and one level. A loss worth 500 gives 799 and
    // two levels, each with its own pair of rewards ahead of its level_up.
    const Row rows[] = {
        {5,
         {"earn_virtual_currency virtual_currency_name=\"SoftCurrency\" value=1000 method=2",
          "earn_virtual_currency virtual_currency_name=\"HardCurrency\" value=5 method=2", "level_up level=2"}},
        {500,
         {"earn_virtual_currency virtual_currency_name=\"SoftCurrency\" value=1000 method=2",
          "earn_virtual_currency virtual_currency_name=\"HardCurrency\" value=5 method=2", "level_up level=2",
          "earn_virtual_currency virtual_currency_name=\"SoftCurrency\" value=" +
              std::to_string(LevelSystem::SoftCurrencyReward(3)) + " method=2",
          "earn_virtual_currency virtual_currency_name=\"HardCurrency\" value=" +
              std::to_string(LevelSystem::HardCurrencyReward(3)) + " method=2",
          "level_up level=3"}},
    };
    for (const Row& row : rows) {
        Settings<MatchEndSettings>::Instance().MatchEndRewards.Experience.Lose = row.experienceForALoss;
        // The previous row has raised the level, so both values are put back before each match.
        local->Level = 1;
        local->Experience = 299;
        local->AddMatchRewardAndStatisticsToLocalLayer(MatchResult::Lost, 0, 1);
        EXPECT_EQ(NewLines(), row.queued) << row.experienceForALoss;
    }
}

// A local death leaves the loadout as it is, so the spawn after it reports what the player carries;
// the empty primary slot the vocabulary table once showed came from its local-join row, which
// makes the local record anew (this world's bridge is asleep, so without a backend record).
WORLD_TEST_F(AnalyticsVocabulary, ASpawnAfterLocalDeathsReportsTheCarriedLoadout) {
    Loadout().ResetInventory(Defaults.get());
    const int64_t rifle = Carried(SlotTypes::Primary);
    const std::string spawned = "TDM_player_spawned level_name=" + map + " level=7 primary_weapon=1 secondary_weapon=-1";
    // Two rounds, so that a loadout damaged by the first death and respawn would show in the
    // second.
    for (int death = 0; death < 2; ++death) {
        EventManager::Send(EventPlayerKilled::Create(Kill(7, kLocalId, rifle, kPistol, 3)));
        // Drops the death's own line, so that the comparison below sees only the spawn.
        NewLines();
        // Lets frames pass between death and spawn, so that work put off to a later frame would
        // have its effect before the loadout is reported.
        StepFrames(2);
        EventManager::Send(EventPlayerSpawn::Create(PlayerSpawnData(kLocalId)));
        EXPECT_EQ(NewLines(), std::vector<std::string>{spawned}) << death;
        StepFrames(2);
    }
}
