// The kill badges as the match screen plays them: kills reach the screen as the bus carries them,
// the badges play one after another through frames, and a death cuts them short.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/EventManager.h"
#include "core/events/EventNewPlayerDataUpdate.h"
#include "hud/Badge.h"
#include "hud/BadgeManager.h"
#include "hud/RoomUI.h"
#include "match/EventPlayerKilled.h"
#include "match/PlayerStatManager.h"
#include "platform/engine/Assets.h"
#include "platform/engine/GameObject.h"
#include "platform/media/Animation.h"
#include "platform/media/AudioSource.h"
#include "platform/ui/Widgets.h"
#include "tests/support/LoadoutWorld.h"

namespace {

// Body part values for the kill data. In these tests a kill on kHead brings "_headShot" and a
// torso kill doesn't, so torso is the default and keeps the streak tests free of headshot badges.
constexpr uint8_t kHead = 3;
constexpr uint8_t kTorso = 2;

class KillBadges : public torvex::test::LoadoutWorld {
protected:
    // Players 2 and 3 exist besides the local player, so kills can name remote players on either
    // side.
    void StartWithOthers() {
        StartMatch();
        AddRemoteAvatar(2);
        AddRemoteAvatar(3);
    }
    BadgeManager& Manager() { return *ui::FindWidget<BadgeManager>(Scene().Screen->GetGameObject(), "HUD/Badges"); }
    engine::GameObject& BadgeObject(const std::string& kind) {
        return *ui::Widgets::Find(Scene().Screen->GetGameObject(), "HUD/Badges/" + kind);
    }
    // The count covers the whole life of the badge object and is never reset here, so a caller has
    // to compare it with an earlier reading.
    int PlaysOf(const std::string& kind) {
        return BadgeObject(kind).GetComponent<media::Animation>()->CountCalls(media::Animation::CallKind::Play,
                                                                               "badges/" + kind);
    }
    // The teams are fixed: the killer is sent as Blue and the victim as Red whatever the ids are,
    // even when both ids are the same player.
    static void Kill(int32_t killer, int32_t victim, uint8_t bodyPart = kTorso) {
        EventManager::Send(EventPlayerKilled::Create(
            PlayerKilldData(killer, PlayerTeam::BlueTeam, victim, PlayerTeam::RedTeam, 0, 0, bodyPart)));
    }
    // Steps until no badge plays or waits, naming each badge as it starts.
    std::vector<std::string> PlayOut() {
        // Counts taken before any step, so plays from an earlier PlayOut in the same test aren't
        // reported again.
        std::map<std::string, int> before;
        for (const char* kind : BadgeManagerAsset::kKinds) before[kind] = PlaysOf(kind);
        std::vector<std::string> played;
        const bool done = StepUntil(
            [&] {
                // The kinds are checked in the order of kKinds, so the result shows true playing
                // order only as long as no two badges start between the same two checks. One badge
                // at a time guarantees that.
                for (const char* kind : BadgeManagerAsset::kKinds) {
                    const int now = PlaysOf(kind);
                    if (now > before[kind]) played.emplace_back(kind);
                    // Taking over the new count lets the same kind be named again when it
                    // restarts, as "_fifthKill" does three times in a row.
                    before[kind] = now;
                }
                // Both halves are needed: the queue is already empty while the last badge plays,
                // and Processing alone says nothing about badges still waiting.
                return !Manager().Processing() && Manager().QueuedCount() == 0;
            },
            60 * 30);
        // Not fatal, so the badges seen so far are still returned and the caller's comparison
        // shows where the sequence stuck.
        EXPECT_TRUE(done) << "a badge never ended";
        return played;
    }
};

using Played = std::vector<std::string>;

}  // namespace

WORLD_TEST_F(KillBadges, OneKillQueuesFirstBloodHeadshotAndStreakAndTheyPlayInThatOrder) {
    StartWithOthers();
    Kill(kLocalId, 2, kHead);
    EXPECT_EQ(PlayOut(), (Played{"_firstBlood", "_headShot"}));  // the first kill gives no streak badge
    // The join data brings the match's first-kill state: nobody has killed yet.
    PlayerStatManager::Instance()->FirstKill = true;
    // The flag is set before the event is sent, because the manager takes it up on the event. Only
    // first blood is renewed; the kill count stays at 1, so the next kill is the second of the
    // streak.
    EventManager::Send(EventNewPlayerDataUpdate::Create());
    Kill(kLocalId, 3, kHead);
    // No frame has run since the kill, so all three badges are still waiting: first blood,
    // headshot and second kill.
    EXPECT_EQ(Manager().QueuedCount(), 3u);
    EXPECT_EQ(PlayOut(), (Played{"_firstBlood", "_headShot", "_secondKill"}));
    EXPECT_FALSE(BadgeObject("_secondKill").ActiveSelf());

    // The clip's sound events: the first at the badge's own pitch, the second at pitch 1.
    const auto plays = BadgeObject("_firstBlood").GetComponent<media::AudioSource>()->Plays().Entries();
    // First blood has played twice in this test, once in each PlayOut, and each play fires two
    // sounds: 2 x 2 = 4 entries. The first two belong to the first play.
    ASSERT_EQ(plays.size(), 4u);
    EXPECT_EQ(plays[0].value.clip, "badges/first_blood");
    EXPECT_FLOAT_EQ(plays[0].value.pitch, 1.0f);
    EXPECT_EQ(plays[1].value.clip, "badges/badge_whoosh");
    // The fifth-kill badge never plays in this test, so its raised pitch must already be on the
    // audio source before any play.
    const auto fifth = BadgeObject("_fifthKill").GetComponent<media::AudioSource>();
    EXPECT_FLOAT_EQ(fifth->Pitch(), 1.15f);
}

WORLD_TEST_F(KillBadges, TheStreakStartsAtTheSecondKillAndEveryKillFromTheFifthRepeatsItsBadge) {
    StartWithOthers();
    // The victims alternate 2, 3, 2 and so on. All seven kills arrive before a frame runs, so the
    // queue has to hold them in order: kill 1 gives first blood, kills 2 to 4 their own badges,
    // and kills 5, 6 and 7 the fifth one each.
    for (int i = 0; i < 7; ++i) Kill(kLocalId, 2 + i % 2);
    EXPECT_EQ(Manager().KillCount(), 7);
    EXPECT_EQ(PlayOut(), (Played{"_firstBlood", "_secondKill", "_thirdKill", "_fourthKill", "_fifthKill", "_fifthKill",
                                 "_fifthKill"}));
    // Kills by others never touch the local streak.
    Kill(2, 3);
    Kill(3, 2);
    EXPECT_EQ(Manager().KillCount(), 7);
    // An empty result also shows that a remote kill queues nothing, not merely that the count
    // stayed at 7.
    EXPECT_TRUE(PlayOut().empty());
}

WORLD_TEST_F(KillBadges, AFirstKillBySomebodyElseEndsFirstBloodForEverybody) {
    StartWithOthers();
    EXPECT_TRUE(Manager().IsFirstBlood());
    // No local player takes part in this kill, yet it uses up first blood on this client.
    Kill(2, 3);
    EXPECT_FALSE(Manager().IsFirstBlood());
    // The local player's first kill earns nothing now: first blood is gone and a count of 1 has no
    // streak badge. The kill still counts, which is why the next one is "_secondKill".
    Kill(kLocalId, 2);
    EXPECT_TRUE(PlayOut().empty());
    Kill(kLocalId, 3);
    EXPECT_EQ(PlayOut(), Played{"_secondKill"});
}

WORLD_TEST_F(KillBadges, DyingEmptiesTheQueueStopsThePlayingBadgeAndRestartsTheStreak) {
    StartWithOthers();
    // Queues first blood, second kill and third kill, so the death below has a playing badge to
    // stop and waiting ones to drop.
    for (int i = 0; i < 3; ++i) Kill(kLocalId, 2);
    ASSERT_TRUE(StepUntil([&] { return BadgeObject("_firstBlood").ActiveSelf(); }, 10));
    // Half a second in, the badge must still be running; otherwise its being inactive after the
    // death would prove nothing.
    StepSeconds(0.5f);
    ASSERT_TRUE(BadgeObject("_firstBlood").ActiveSelf());
    Kill(2, kLocalId);
    // Checked without stepping a frame: the death handler itself has to hide the badge and empty
    // the queue.
    EXPECT_FALSE(BadgeObject("_firstBlood").ActiveSelf());
    EXPECT_FALSE(Manager().Processing());
    EXPECT_EQ(Manager().QueuedCount(), 0u);
    EXPECT_EQ(Manager().KillCount(), 0);
    EXPECT_TRUE(PlayOut().empty());

    // The count restarts at 1 and first blood was spent before the death, so this kill shows
    // nothing. The two kills below then bring the count to 2 and 3.
    Kill(kLocalId, 2);
    EXPECT_TRUE(PlayOut().empty());
    // A badge cut short plays whole from its start the next time.
    Kill(kLocalId, 3);
    Kill(kLocalId, 2);
    EXPECT_EQ(PlayOut(), (Played{"_secondKill", "_thirdKill"}));
}

WORLD_TEST_F(KillBadges, ASuicideAsTheMatchsFirstKillClearsTheFirstBloodBadgeAgain) {
    StartWithOthers();
    // One event names the local player as both killer and victim. First blood is used up for the
    // match, but no badge may remain queued once the death has been handled.
    Kill(kLocalId, kLocalId);
    EXPECT_FALSE(Manager().IsFirstBlood());
    EXPECT_EQ(Manager().QueuedCount(), 0u);
    EXPECT_TRUE(PlayOut().empty());
}

TEST(BadgeAssets, TheLoaderRefusesABadgeThatCannotPlayNamingTheFileAndTheField) {
    nlohmann::json authored = nlohmann::json::parse(R"({"Badges": {}, "_badgeList": ["_firstBlood"]})");
    // The smallest clip that loads: one sound, played by index 0, and an EndAnimation exactly at
    // the clip's length. An event at 1.0 in a clip of length 1.0 is still inside it.
    const nlohmann::json ending = nlohmann::json::parse(
        R"({"Length": 1.0, "Sounds": ["s"], "Events": [{"time": 0.0, "functionName": "PlaySound", "intParameter": 0},
                                                      {"time": 1.0, "functionName": "EndAnimation"}]})");
    for (const char* kind : BadgeManagerAsset::kKinds) authored["Badges"][kind] = ending;
    // The unbroken asset has to load first, so that each error below can only come from the one
    // change its case makes.
    EXPECT_NO_THROW(BadgeManagerAsset::FromJson(authored, "hud/Badges.json"));

    struct Case {
        const char* what;
        nlohmann::json badge;  // in place of the headshot badge; null removes it
        std::string error;
    };
    nlohmann::json noEnd = ending;
    // Index 1 is the EndAnimation event; only the sound event remains.
    noEnd["Events"].erase(1);
    nlohmann::json lateEnd = ending;
    lateEnd["Events"][1]["time"] = 1.5;
    nlohmann::json noSound = ending;
    // With a single sound only index 0 exists, so 1 is the first index out of range.
    noSound["Events"][0]["intParameter"] = 1;
    nlohmann::json unknown = ending;
    unknown["Events"][0]["functionName"] = "Explode";
    const std::string prefix = "Asset hud/Badges.json: ";
    // Each case replaces or removes only the headshot badge. The expected text is the whole
    // message: file, path of the badge, field and cause.
    const std::vector<Case> cases = {
        {"no end event", noEnd, prefix + "Badges/_headShot: Events: the clip never calls EndAnimation"},
        {"an end after the clip", lateEnd, prefix + "Badges/_headShot: Events: \"EndAnimation\" at 1.500000 lies outside the clip"},
        {"a sound it does not have", noSound, prefix + "Badges/_headShot: Events: \"PlaySound\" names sound 1 of 1"},
        {"an unknown handler", unknown, prefix + "Badges/_headShot: Events: no handler \"Explode\""},
        {"a missing badge", nullptr, prefix + "Badges: no badge \"_headShot\""},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that one breakage doesn't carry over into the next.
        nlohmann::json broken = authored;
        if (c.badge.is_null()) broken["Badges"].erase("_headShot");
        else broken["Badges"]["_headShot"] = c.badge;
        try {
            BadgeManagerAsset::FromJson(broken, "hud/Badges.json");
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), c.error) << c.what;
        }
    }
    nlohmann::json stray = authored;
    // The list names a kind that has no badge under "Badges". Only the exception type is checked
    // here, not its text.
    stray["_badgeList"].push_back("_sixthKill");
    EXPECT_THROW(BadgeManagerAsset::FromJson(stray, "hud/Badges.json"), std::runtime_error);
}
