/*
 * Pins down how a player's record takes in backend data: what each initializer stores, how limits
 * are applied, and what stays untouched when the input is refused. Data goes in through the
 * initializers and the inventory's add and edit methods, and is read back through the getters.
 * Tests that check logged errors run inside a world, and those that create weapons or skins also
 * need the catalog world. After several refused inputs the old values are read again, because
 * callers may keep using the record after an exception.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "backend/CatalogSkinData.h"
#include "backend/ChestData.h"
#include "backend/CountryCode.h"
#include "backend/OwnerProfile.h"
#include "backend/PlayerBackendData.h"
#include "backend/PlayerWeaponData.h"
#include "tests/backend/CatalogWorld.h"

using PlayerService::Data::CatalogSkinData;
using PlayerService::Data::ChestData;
using PlayerService::Data::CountryCode;
using PlayerService::Data::CustomDataTable;
using PlayerService::Data::OwnerProfile;
using PlayerService::Data::PlayerBackendData;
using PlayerService::Data::PlayerWeaponData;

namespace {

// Wraps plain strings in the record type the backend delivers. `Value` alone is filled in; the
// other fields keep their defaults.
std::map<std::string, platform::backend::UserDataRecord> UserData(std::map<std::string, std::string> values) {
    std::map<std::string, platform::backend::UserDataRecord> table;
    for (auto& [key, value] : values) table[key].Value = value;
    return table;
}

// Sets a complete player info in which the display name alone varies. It also replaces the id
// given to the constructor with "id", which the weapon owner test depends on.
void Initialize(PlayerBackendData& record, const std::string& displayName) {
    record.InitializePlayerInfo("id", "", "user", displayName, "", 4, 120, 7, 3, 10, 1200, false);
}

}  // namespace

// Besides the defaults, this fixes the numeric values of some country codes, since custom data
// carries the country as a number.
TEST(PlayerRecord, StartsWithTheDefaults) {
    const PlayerBackendData record("abc");
    EXPECT_EQ(record.ID(), "abc");
    EXPECT_EQ(record.CountryCode(), CountryCode::TR);
    EXPECT_EQ(static_cast<int32_t>(CountryCode::TR), 227);
    EXPECT_EQ(static_cast<int32_t>(CountryCode::US), 235);
    EXPECT_EQ(static_cast<int32_t>(CountryCode::ZW), 248);
    EXPECT_EQ(static_cast<int32_t>(CountryCode::AF), 0);
    EXPECT_EQ(ToString(CountryCode::AX), "AX");
    // 249 is one past ZW, the 248 checked above. A value without a name is printed as its number.
    EXPECT_EQ(ToString(static_cast<CountryCode>(249)), "249");
    EXPECT_FALSE(record.IsAI());
    EXPECT_TRUE(record.Weapons().empty());
    EXPECT_TRUE(record.PlayerWeaponDataList().empty());
}

TEST(PlayerRecord, DisplayNameIsCutToTenUtf16Units) {
    struct Case {
        const char* given;
        const char* stored;
    };
    // The limit counts UTF-16 units, not bytes: `\xC3\xA7` is two bytes but one unit. The fourth
    // name has 12 units, and the 10 that are kept take 14 bytes.
    const Case cases[] = {
        {"", ""},
        {"TenLetters", "TenLetters"},
        {"ElevenChars", "ElevenChar"},
        {"\xC3\xA7" "ok\xC3\xA7" "ok\xC3\xA7" "ok\xC3\xA7" "ok", "\xC3\xA7" "ok\xC3\xA7" "ok\xC3\xA7" "ok\xC3\xA7"},
        // Eight units, then an emoji (a surrogate pair) that fits: 10 units.
        {"abcdefgh\xF0\x9F\x98\x80xyz", "abcdefgh\xF0\x9F\x98\x80"},
        // Nine units, then an emoji that would be split in half: left out whole.
        {"abcdefghi\xF0\x9F\x98\x80", "abcdefghi"},
    };
    for (const Case& c : cases) {
        PlayerBackendData record("id");
        Initialize(record, c.given);
        EXPECT_EQ(record.DisplayName(), c.stored) << c.given;
    }
    PlayerBackendData record("id");
    // The cut belongs to `InitializePlayerInfo`; this setter stores all 22 characters as given.
    record.UpdateDisplayName("A name longer than ten");
    EXPECT_EQ(record.DisplayName(), "A name longer than ten");
}

// The arguments are all different, so two numbers stored in each other's field would show up here.
TEST(PlayerRecord, PlayerInfoSetsEveryField) {
    PlayerBackendData record("old");
    record.InitializePlayerInfo("new", "2024", "user", "Name", "url", 12, 3400, 70, 60, 50, 1450, true);
    EXPECT_EQ(record.ID(), "new");
    EXPECT_EQ(record.CreatedTime(), "2024");
    EXPECT_EQ(record.UserName(), "user");
    EXPECT_EQ(record.AvatarUrl(), "url");
    EXPECT_EQ(record.Level(), 12);
    EXPECT_EQ(record.Experience(), 3400);
    EXPECT_EQ(record.TotalKillCount(), 70);
    EXPECT_EQ(record.TotalDeathCount(), 60);
    EXPECT_EQ(record.TotalRoundCount(), 50);
    EXPECT_EQ(record.Elo(), 1450);
    EXPECT_TRUE(record.Had2400Elo());
    // The kill is added to the total that was loaded, 70 + 1, and does not start a separate count.
    record.UpdateKill();
    EXPECT_EQ(record.TotalKillCount(), 71);
}

TEST(PlayerRecord, CurrenciesNeedAllThreeCodes) {
    PlayerBackendData record("id");
    // `RC` is a fourth code that the record does not need, and it causes no error.
    record.InitializePlayerCurrencyData({{"HC", 50}, {"SC", 7000}, {"ST", 2}, {"RC", 1}});
    EXPECT_EQ(record.HardCurrency(), 50);
    EXPECT_EQ(record.SoftCurrency(), 7000);
    EXPECT_EQ(record.SpinTicket(), 2);
    // `ST` is missing, so the call throws. The hard currency stays at 50 although this table gives
    // 1, so it must not be stored before the missing code is noticed.
    EXPECT_THROW(record.InitializePlayerCurrencyData({{"HC", 1}, {"SC", 1}}), std::out_of_range);
    EXPECT_EQ(record.HardCurrency(), 50);
}

// Tables are applied one after another, and what a missing key, a null table or a bad value does
// differs from case to case.
WORLD_TEST(PlayerRecord, CustomDataSetsTheTutorialFlagAndTheCountry) {
    struct Case {
        std::map<std::string, std::string> values;
        bool tutorialsFinished;
    };
    const Case cases[] = {
        {{{"IsTutorialsFinished", "1"}}, true},
        {{{"IsTutorialsFinished", "0"}}, false},
        {{{"IsTutorialsFinished", "2"}}, false},
        {{}, false},
    };
    for (const Case& c : cases) {
        PlayerBackendData record("id");
        // Starts as true, so a false afterwards must come from the call. The value "1" alone keeps
        // it true; "0", "2" and a missing key all turn it off.
        record.SetIsTutorialsFinished(true);
        const auto table = UserData(c.values);
        record.InitializePlayerCustomData(&table);
        EXPECT_EQ(record.IsTutorialsFinished(), c.tutorialsFinished);
        EXPECT_EQ(record.PlayerCustomData().size(), c.values.size());
    }

    PlayerBackendData record("id");
    record.SetIsTutorialsFinished(true);
    // A null table changes nothing, unlike the empty table above, which clears the flag.
    record.InitializePlayerCustomData(nullptr);
    EXPECT_TRUE(record.IsTutorialsFinished());

    const auto flag = UserData({{"CustomFlag", "235"}, {"ProfileData", "{}"}});
    record.InitializePlayerCustomData(&flag);
    EXPECT_EQ(record.CountryCode(), CountryCode::US);
    // An entry that sets no field of its own is still kept in the table with its text unchanged.
    EXPECT_EQ(record.PlayerCustomData().at("ProfileData").Value, "{}");

    // 249 is outside the known countries: it is logged as an error, and the US set just before
    // stays.
    const auto noCountry = UserData({{"CustomFlag", "249"}});
    record.InitializePlayerCustomData(&noCountry);
    EXPECT_EQ(record.CountryCode(), CountryCode::US);
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "CustomFlag"));

    // Text that is not a number throws; it is not read as "not finished".
    const auto broken = UserData({{"IsTutorialsFinished", "yes"}});
    EXPECT_THROW(record.InitializePlayerCustomData(&broken), std::invalid_argument);
    EXPECT_EQ(record.PlayerCustomData().size(), 1u);
}

namespace {
// Internal: the game has its own PlayerInventory, and this test binary links it.
class PlayerInventory : public torvex::test::CatalogWorld {};
}  // namespace

// The table holds one weapon per number and the newest wins, while the list keeps both instances
// in the order they were added.
WORLD_TEST_F(PlayerInventory, AddingAWeaponTwiceKeepsOneInTheTable) {
    PlayerBackendData record("id");
    const auto first = PlayerWeaponData::Create(7, 0, 1, 1, 0, Owner(1));
    const auto second = PlayerWeaponData::Create(7, 0, 1, 2, 0, Owner(1));
    record.AddWeaponToInventory("7", first);
    record.AddWeaponToInventory("7", second);
    ASSERT_EQ(record.Weapons().size(), 1u);
    EXPECT_EQ(record.Weapons().at(7), second);
    EXPECT_EQ(record.PlayerWeaponDataList(), (std::vector<std::shared_ptr<PlayerWeaponData>>{first, second}));

    // "300" is refused just as a word is. The list still has two entries afterwards, so the key
    // must be checked before the instance is stored.
    EXPECT_THROW(record.AddWeaponToInventory("300", first), std::invalid_argument);
    EXPECT_THROW(record.AddWeaponToInventory("seven", first), std::invalid_argument);
    EXPECT_EQ(record.PlayerWeaponDataList().size(), 2u);
}

// The edit replaces the whole inventory: weapon 12, added beforehand, must be gone afterwards. The
// rifle comes with another owner and the knife with none, and both end up owned by this record.
WORLD_TEST_F(PlayerInventory, EditingAnotherMembersWeaponsGivesThemThisRecordAsOwner) {
    PlayerBackendData record("member");
    Initialize(record, "Member");
    record.AddWeaponToInventory("12", PlayerWeaponData::Create(12, 0, 1, 1, 0, Owner(1)));
    const auto rifle = PlayerWeaponData::Create(7, 0, 4, 1, 0, Owner(9, "Old"));
    const auto knife = PlayerWeaponData::Create(9, 0, 4, 1, 0, nullptr);
    record.EditWeaponInventoryDirectly({rifle, knife}, 4);
    EXPECT_EQ(record.Weapons().size(), 2u);
    EXPECT_FALSE(record.Weapons().contains(12));
    EXPECT_EQ(record.PlayerWeaponDataList().size(), 2u);
    for (const auto& instance : {rifle, knife}) {
        EXPECT_EQ(instance->OwnerProfile()->DisplayName, "Member");
        // "id" comes from `Initialize`, which replaced the "member" given to the constructor.
        EXPECT_EQ(instance->OwnerProfile()->BackendId, "id");
        EXPECT_EQ(instance->OwnerProfile()->PlayerId, 4);
    }
    // Each weapon gets a profile object of its own, so changing the owner data of one leaves the
    // other alone.
    EXPECT_NE(rifle->OwnerProfile(), knife->OwnerProfile());

    const auto twice = PlayerWeaponData::Create(7, 0, 4, 2, 0, nullptr);
    // Weapon 7 appears twice, the second time at the end of the list. The rifle before it still
    // has player id 4 and not 5, so duplicates must be found before any owner is changed.
    EXPECT_THROW(record.EditWeaponInventoryDirectly({knife, rifle, twice}, 5), std::invalid_argument);
    EXPECT_EQ(record.Weapons().at(7), rifle);
    EXPECT_EQ(rifle->OwnerProfile()->PlayerId, 4);
}

WORLD_TEST_F(PlayerInventory, SkinsAndChestsReplaceByTheirKeys) {
    PlayerBackendData record("id");
    const auto skin = Manager().SkinCatalogItems()[7][1];
    // A different object with the same weapon id 7 and skin id 1 as `skin`, so adding it must
    // replace that one.
    auto other = std::make_shared<CatalogSkinData>("7_1", "Again", std::map<CurrencyTypes, int32_t>{},
                                                   CustomDataTable{{"Id", "1"}, {"WeaponId", "7"}});
    record.AddSkinToInventory(skin);
    record.AddSkinToInventory(Manager().SkinCatalogItems()[7][2]);
    record.AddSkinToInventory(other);
    // Three skins were added, but two of them share the key 1 under weapon 7, so two remain and
    // the later one is kept.
    EXPECT_EQ(record.WeaponSkins().at(7).size(), 2u);
    EXPECT_EQ(record.WeaponSkins().at(7).at(1), other);

    // A null skin is logged as an error and does not throw.
    record.AddSkinToInventory(nullptr);
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "Add skin to inventory is null."));

    record.AddChestToInventory(std::make_shared<ChestData>("StandardChest", 2));
    // The same name replaces the earlier chest: the uses become 5, not 2 + 5 = 7.
    record.AddChestToInventory(std::make_shared<ChestData>("StandardChest", 5));
    // A chest may have no count of remaining uses, and it is stored without one instead of as 0.
    record.AddChestToInventory(std::make_shared<ChestData>("PremiumChest", std::nullopt));
    EXPECT_EQ(record.Chests().size(), 2u);
    EXPECT_EQ(record.Chests().at("StandardChest")->RemainingUses, 5);
    EXPECT_FALSE(record.Chests().at("PremiumChest")->RemainingUses);

    // The call itself marks the record as AI, even when the profile passed in is null.
    record.SetFakeProfileData(nullptr);
    EXPECT_TRUE(record.IsAI());
}

// -1 stands for a player id that is not yet known, and that one is filled in with 7. An id already
// set, 3 here, is not overwritten.
TEST(OwnerProfile, KeepsAKnownRoomPlayerId) {
    OwnerProfile known("Name", "id", 3);
    known.UpdateOwnerPlayerId(7);
    EXPECT_EQ(known.PlayerId, 3);
    OwnerProfile unknown("Name", "id", -1);
    unknown.UpdateOwnerPlayerId(7);
    EXPECT_EQ(unknown.PlayerId, 7);
}
