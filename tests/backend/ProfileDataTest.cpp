// The stored profile text: the exact JSON written, what reads back, what does not read, and the
// local cache taking the profile from every refresh.
#include "backend/ProfileData.h"

#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "backend/BackendLocalLayer.h"
#include "backend/PlayerBackendData.h"
#include "core/JsonHelper.h"
#include "match/MatchEndSettings.h"
#include "menu/LevelSystem.h"
#include "platform/engine/GameObject.h"
#include "tests/backend/CatalogWorld.h"

namespace torvex::test {
namespace {

using PlayerService::Data::PlayerBackendData;
using PlayerService::Local::BackendLocalLayer;

// Both the order of the keys and the form of the numbers matter, since the text is compared as a
// whole. The weapon id appears twice, as a text key and as a field.
constexpr const char* kStored =
    "{\"Kill\":12,\"StatisticsKill\":40,\"Death\":9,\"StatisticsDeath\":31,\"Win\":3,\"Lose\":2,\"Match\":5,"
    "\"Headshot\":4,\"ShotAccuracy\":0.25,\"TimePlayed\":0.5,\"UsedWeapons\":{\"3\":{\"weaponID\":3,\"skinID\":1,"
    "\"Level\":2,\"UseCount\":5,\"Accuracy\":0.3,\"Kill\":8}}}";

ProfileData Sample() {
    ProfileData profile;
    profile.Kill = 12;
    profile.StatisticsKill = 40;
    profile.Death = 9;
    profile.StatisticsDeath = 31;
    profile.Win = 3;
    profile.Lose = 2;
    profile.Match = 5;
    profile.Headshot = 4;
    profile.ShotAccuracy = 0.25f;
    profile.TimePlayed = 0.5f;
    // The values are positional: weapon, skin, level, use count, accuracy, kills. 0.3f has to be
    // written as 0.3, not with the extra digits it gains when widened to double.
    profile.UsedWeapons[3] = WeaponStat{3, 1, 2, 5, 0.3f, 8};
    return profile;
}

// Compares the written texts, so each serialized field counts and a mismatch prints both profiles
// in full.
void ExpectSame(const ProfileData& a, const ProfileData& b) {
    EXPECT_EQ(JsonHelper::Serialize(a), JsonHelper::Serialize(b));
}

TEST(ProfileDataText, IsWrittenInDeclarationOrderAndReadsBack) {
    EXPECT_EQ(JsonHelper::Serialize(Sample()), kStored);
    ExpectSame(DeserializeProfileData(kStored), Sample());
    // A zero float keeps its decimal point and an empty table is written as {}, not as null or
    // left out.
    EXPECT_EQ(JsonHelper::Serialize(ProfileData{}),
              "{\"Kill\":0,\"StatisticsKill\":0,\"Death\":0,\"StatisticsDeath\":0,\"Win\":0,\"Lose\":0,\"Match\":0,"
              "\"Headshot\":0,\"ShotAccuracy\":0.0,\"TimePlayed\":0.0,\"UsedWeapons\":{}}");
}

WORLD_TEST(ProfileDataRead, TextThatDoesNotReadIsLoggedAndGivesAnEmptyProfile) {
    struct Case {
        const char* text;
        bool logged;
    };
    // Empty text means that nothing is stored and is not logged. The others range from broken
    // syntax to valid JSON of the wrong kind: an array, a text where a number belongs, null, and a
    // weapon key that is not a number.
    const Case cases[] = {
        {"", false},
        {"not json", true},
        {"[1,2]", true},
        {"{\"Kill\":\"many\"}", true},
        {"null", true},
        {"{\"UsedWeapons\":{\"x\":{}}}", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Logs().Clear();
        // A failed read gives a wholly empty profile, with no half-filled values left from the
        // fields before the error.
        ExpectSame(DeserializeProfileData(c.text), ProfileData{});
        EXPECT_EQ(Logs().Contains(engine::LogType::Error, "ProfileData"), c.logged);
    }
    // A profile stored before the weapons table existed still reads, with an empty table.
    const ProfileData old = DeserializeProfileData("{\"Kill\":2,\"Match\":1}");
    EXPECT_EQ(old.Kill, 2);
    EXPECT_EQ(old.Match, 1);
    EXPECT_TRUE(old.UsedWeapons.empty());
}

class ProfileRefreshTest : public CatalogWorld {
protected:
    // A new layer is put on top of the catalog world, so the test begins with the empty profile
    // its first check expects.
    void SetUpWorld() override {
        CatalogWorld::SetUpWorld();
        Settings<MatchEndSettings>::Init(std::make_shared<MatchEndSettings>(), false);
        LevelSystem::SetRewardData(RewardData::Defaults());
        m_layer = engine::GameObject::Create("BackendLocalLayer")->AddComponent<BackendLocalLayer>();
    }

    // The player's other values are fixed, so the custom data is all that differs between two
    // refreshes.
    static std::shared_ptr<PlayerBackendData> Record(std::map<std::string, std::string> values) {
        auto record = std::make_shared<PlayerBackendData>("player-1");
        record->InitializePlayerInfo("player-1", "", "user", "Shooter", "", 3, 10, 7, 4, 11, 1200, false);
        std::map<std::string, platform::backend::UserDataRecord> table;
        for (auto& [key, value] : values) table[key].Value = value;
        // The table is passed by address and is gone when this function returns.
        record->InitializePlayerCustomData(&table);
        return record;
    }

    BackendLocalLayer& Layer() { return *m_layer.Get(); }

private:
    engine::Ref<BackendLocalLayer> m_layer;
};

WORLD_TEST_F(ProfileRefreshTest, EveryRefreshReadsTheProfileOrStartsAnEmptyOne) {
    // Before the first refresh the layer already holds a usable empty profile.
    ExpectSame(Layer().PlayerProfileData, ProfileData{});

    Layer().UpdatePlayerBackendDataValues(Record({{"ProfileData", kStored}}));
    ExpectSame(Layer().PlayerProfileData, Sample());

    // The backend is the authority: a read without the key forgets the old profile.
    Layer().UpdatePlayerBackendDataValues(Record({{"CustomFlag", "235"}}));
    ExpectSame(Layer().PlayerProfileData, ProfileData{});

    Layer().UpdatePlayerBackendDataValues(Record({{"ProfileData", kStored}}));
    // The good profile loaded just before makes this check count: unreadable text replaces it with
    // an empty one rather than leaving the old values in place.
    Layer().UpdatePlayerBackendDataValues(Record({{"ProfileData", "{broken"}}));
    ExpectSame(Layer().PlayerProfileData, ProfileData{});
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "ProfileData"));
}

}  // namespace
}  // namespace torvex::test
