/*
 * Exercises the life of a weapon instance: creation from catalog data, copying, registration under
 * a packed unique id, and the twelve-byte form sent between players. A template with instance id 0
 * serves as the source; copying it advances its counter and hands the number to the copy, which is
 * then entered in a static registry. Deserialize enters its result in the same registry and
 * reports through a Registration value whether the entry was added, replaced or in conflict. The
 * catalog must be in place before an instance is made, because level data, skins and ammunition
 * are looked up at that point.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "backend/OwnerProfile.h"
#include "backend/PlayerBackendData.h"
#include "backend/PlayerInventoryHelper.h"
#include "backend/PlayerWeaponData.h"
#include "combat/AmmoData.h"
#include "tests/backend/CatalogWorld.h"

using PlayerService::Data::CustomDataTable;
using PlayerService::Data::CustomDataTexts;
using PlayerService::Data::OwnerProfile;
using PlayerService::Data::PlayerBackendData;
using PlayerService::Data::PlayerWeaponData;
using PlayerService::Helper::PlayerInventoryHelper;
using Registration = PlayerService::Data::PlayerWeaponData::Registration;

namespace {

// A unique id is weapon * 1000000000 + instance * 100000 + owner. The gap between the two factors
// leaves four decimal digits for the instance, so instance 10000 and above spill into the weapon's
// digits.
constexpr int64_t kWeaponFactor = 1000000000;
constexpr int64_t kInstanceFactor = 100000;

// Takes plain ints so that the byte lists below need no casts; each value is cut to its low 8
// bits.
std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<uint8_t> bytes;
    for (int value : values) bytes.push_back(static_cast<uint8_t>(value));
    return bytes;
}

}  // namespace

TEST(WeaponUniqueId, PacksOwnerInstanceAndWeapon) {
    struct Case {
        int16_t owner;
        int16_t instance;
        uint8_t weapon;
        int64_t expected;
    };
    // Worked through, the first case gives 12000200003. Owner -1 in the second borrows from the
    // instance digits and gives 9000099999, and the last one, with the largest values, gives
    // 255999932767, which needs 64 bits.
    const Case cases[] = {
        {3, 2, 12, 12 * kWeaponFactor + 2 * kInstanceFactor + 3},
        {-1, 1, 9, 9 * kWeaponFactor + kInstanceFactor - 1},
        {0, 0, 0, 0},
        {32767, 9999, 255, 255 * kWeaponFactor + 9999 * kInstanceFactor + 32767},
    };
    for (const Case& c : cases) {
        // The weapon id is converted to int for the message because a uint8_t streams as a
        // character.
        EXPECT_EQ(PlayerInventoryHelper::CalculateUniqueId(c.owner, c.instance, c.weapon), c.expected)
            << c.owner << "/" << c.instance << "/" << int(c.weapon);
    }
}

class WeaponInstance : public torvex::test::CatalogWorld {};

WORLD_TEST_F(WeaponInstance, CopiesCountUpFromTheirSourceAndAreRegistered) {
    // The arguments of Create are weapon, instance id, wielder, level, skin and owner.
    const auto owned = PlayerWeaponData::Create(7, 0, 3, 2, 1, Owner(3));
    EXPECT_EQ(owned->UniqueId(), 0);
    // The id could be calculated as 7000000003, but instance id 0 keeps the template out of the
    // registry and leaves its stored unique id at 0.
    EXPECT_FALSE(PlayerWeaponData::IsExist(PlayerInventoryHelper::CalculateUniqueId(*owned)));

    // Copy changes its source: the template's instance id is raised first and the copy takes the
    // new value. Two copies therefore get 1 and 2, and the template ends at 2.
    const auto first = PlayerWeaponData::Copy(owned);
    const auto second = PlayerWeaponData::Copy(owned);
    EXPECT_EQ(first->InstanceId(), 1);
    EXPECT_EQ(second->InstanceId(), 2);
    EXPECT_EQ(owned->InstanceId(), 2);
    EXPECT_EQ(second->UniqueId(), 7 * kWeaponFactor + 2 * kInstanceFactor + 3);
    EXPECT_EQ(PlayerWeaponData::Find(first->UniqueId()), first);
    EXPECT_EQ(PlayerWeaponData::Find(second->UniqueId()), second);

    // Copies share the owner and the catalog records, but count their own rounds.
    EXPECT_EQ(first->OwnerProfile(), owned->OwnerProfile());
    EXPECT_EQ(first->LevelData(), owned->LevelData());
    EXPECT_EQ(first->CatalogSkin(), owned->CatalogSkin());
    // Were the ammunition shared, firing one copy would empty the clip of the others. The round
    // taken from the template below leaves the copy at its full 30.
    EXPECT_NE(first->AmmoData(), owned->AmmoData());
    owned->AmmoData()->DeductAmmo();
    EXPECT_EQ(first->AmmoData()->CurrentAmmoInClip(), 30);
    EXPECT_EQ(first->Level(), 2);
    EXPECT_EQ(first->LevelView(), "2");
}

WORLD_TEST_F(WeaponInstance, OneInstanceRuleGivesEveryCopyInstanceOne) {
    // Weapon 9 falls under the one-instance rule. The template still counts up to 2, but both
    // copies get instance 1 and thus the same unique id, so the second takes the first one's place
    // in the registry.
    const auto owned = PlayerWeaponData::Create(9, 0, 4, 1, 0, Owner(4));
    const auto first = PlayerWeaponData::Copy(owned);
    const auto second = PlayerWeaponData::Copy(owned);
    EXPECT_EQ(first->InstanceId(), 1);
    EXPECT_EQ(second->InstanceId(), 1);
    EXPECT_EQ(owned->InstanceId(), 2);
    EXPECT_EQ(first->UniqueId(), second->UniqueId());
    EXPECT_EQ(PlayerWeaponData::Find(first->UniqueId()), second);

    // The rule also overrides a number the caller asks for: both 40 and 5 become 1.
    EXPECT_EQ(PlayerWeaponData::CopyWithInstanceId(owned, 40)->InstanceId(), 1);
    EXPECT_EQ(PlayerWeaponData::Create(9, 5, 4, 1, 0, Owner(4))->InstanceId(), 1);
    EXPECT_TRUE(second->AmmoData()->Unlimited());
}

WORLD_TEST_F(WeaponInstance, RegistersOnlyWithAnOwnerAndAnInstanceId) {
    const auto zero = PlayerWeaponData::Create(9, 0, 1, 1, 0, Owner(1));  // one-instance rule does not apply to 0
    EXPECT_EQ(zero->InstanceId(), 0);
    EXPECT_EQ(zero->UniqueId(), 0);

    // Instance id 3 alone is not enough; without an owner the weapon stays unregistered, and so
    // does a copy of it. Calculating an id for it must still work.
    const auto ownerless = PlayerWeaponData::Create(7, 3, 1, 1, 0, nullptr);
    EXPECT_EQ(ownerless->UniqueId(), 0);
    EXPECT_FALSE(PlayerWeaponData::IsExist(PlayerInventoryHelper::CalculateUniqueId(*ownerless)));
    EXPECT_EQ(PlayerWeaponData::Copy(ownerless)->UniqueId(), 0);

    const auto registered = PlayerWeaponData::Create(7, 3, 1, 1, 0, Owner(1));
    EXPECT_TRUE(PlayerWeaponData::IsExist(registered->UniqueId()));
    // The entry leaves the registry even though this test still holds the object through its own
    // pointer.
    registered->DeleteData();
    EXPECT_FALSE(PlayerWeaponData::IsExist(registered->UniqueId()));
    EXPECT_EQ(PlayerWeaponData::Find(registered->UniqueId()), nullptr);
}

WORLD_TEST_F(WeaponInstance, LevelsOutsideTheCatalogUseLevelOneData) {
    // The catalog has three levels for weapon 7. The instance keeps the requested 7 for display
    // while its damage and other data come from level 1.
    const auto instance = PlayerWeaponData::Create(7, 0, 1, 7, 0, Owner(1));
    EXPECT_EQ(instance->Level(), 7);
    EXPECT_EQ(instance->LevelView(), "7");
    EXPECT_EQ(instance->LevelData()->Level, 1);
    EXPECT_FLOAT_EQ(instance->LevelData()->Damage, 10.0f);

    // Unknown skin index: the weapon's skin 0; a weapon without catalog skins: none.
    EXPECT_EQ(PlayerWeaponData::Create(7, 0, 1, 1, 9, Owner(1))->CatalogSkin()->SkinIndex, 0);
    EXPECT_EQ(PlayerWeaponData::Create(12, 0, 1, 1, 0, Owner(1))->CatalogSkin(), nullptr);
    // Unlike an unknown level or skin, an unknown weapon has nothing to fall back on, so Create
    // throws.
    EXPECT_THROW(PlayerWeaponData::Create(42, 1, 1, 1, 0, Owner(1)), std::out_of_range);
}

WORLD_TEST_F(WeaponInstance, CopyWithSkinAndLevelLooksTheNewEntriesUp) {
    const auto owned = PlayerWeaponData::Create(7, 0, 2, 1, 0, Owner(2));
    // The skin comes before the level here, the reverse of Create. The result has instance id 0
    // and is not registered, so it serves as a new template.
    const auto upgraded = PlayerWeaponData::CopyWithSkinAndLevel(owned, 2, 3);
    EXPECT_EQ(upgraded->InstanceId(), 0);
    EXPECT_EQ(upgraded->UniqueId(), 0);
    EXPECT_EQ(upgraded->Level(), 3);
    EXPECT_EQ(upgraded->LevelData()->Level, 3);
    EXPECT_EQ(upgraded->SkinId(), 2);
    EXPECT_EQ(upgraded->CatalogSkin()->SkinIndex, 2);
    EXPECT_EQ(upgraded->CatalogWeapon(), owned->CatalogWeapon());
    EXPECT_EQ(upgraded->OwnerProfile(), owned->OwnerProfile());
}

WORLD_TEST_F(WeaponInstance, InventoryCustomDataGivesLevelAndSkin) {
    const CustomDataTexts texts{{"Level", "3"}, {"Skin", "1"}};
    // The custom data is passed by pointer and comes in two forms: texts, as here, and JSON
    // values, as in the next case. Both are read by the keys "Level" and "Skin".
    const auto typed = PlayerWeaponData::FromInventory("7", 1, Owner(1), &texts);
    EXPECT_EQ(typed->Level(), 3);
    EXPECT_EQ(typed->SkinId(), 1);
    EXPECT_EQ(typed->InstanceId(), 0);
    EXPECT_EQ(typed->UniqueId(), 0);

    const CustomDataTable json{{"Level", 2}};
    const auto fromJson = PlayerWeaponData::FromInventory("7", 1, Owner(1), &json);
    EXPECT_EQ(fromJson->Level(), 2);
    // A key missing from the table gives the default, skin 0 here, just as having no table at all
    // does.
    EXPECT_EQ(fromJson->SkinId(), 0);

    // The cast picks an overload; a bare nullptr would match both pointer types and not compile.
    const auto plain = PlayerWeaponData::FromInventory("12", 1, Owner(1), static_cast<const CustomDataTexts*>(nullptr));
    EXPECT_EQ(plain->Level(), 1);
    EXPECT_EQ(plain->SkinId(), 0);

    // 256 is the first number that no longer fits the one-byte weapon id.
    EXPECT_THROW(PlayerWeaponData::FromInventory("256", 1, Owner(1), &texts), std::invalid_argument);
    const CustomDataTexts badLevel{{"Level", "two"}};
    // Text that is not a number throws, whereas a number outside the catalog, as in the level test
    // above, falls back to level 1 data.
    EXPECT_THROW(PlayerWeaponData::FromInventory("7", 1, Owner(1), &badLevel), std::invalid_argument);
}

WORLD_TEST_F(WeaponInstance, SerializeWritesTheTwelveByteLayout) {
    const auto instance = PlayerWeaponData::Create(7, 4, 1, 3, 2, Owner(1));
    // 30 and 90 appear below as 0x1E and 0x5A. After the first six bytes come three 16-bit ids:
    // owner, instance, wielder.
    instance->AmmoData()->ChangeAmmoSettings(30, 90);
    const auto bytes = PlayerWeaponData::Serialize(instance);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::vector<uint8_t>(bytes->begin(), bytes->end()),
              Bytes({0x07, 0x03, 0x02, 0x02, 0x1E, 0x5A, 0x01, 0x00, 0x04, 0x00, 0x01, 0x00}));

    // Signed ids little-endian; counts cut to their low 8 bits.
    instance->OwnerProfile()->PlayerId = -1;
    instance->SetWielderId(-2);
    // 263 loses 256 and is written as 0x07; 300 becomes 44, which is 0x2C.
    instance->AmmoData()->ChangeAmmoSettings(256 + 7, 300);
    const auto cut = PlayerWeaponData::Serialize(instance);
    EXPECT_EQ(std::vector<uint8_t>(cut->begin(), cut->end()),
              Bytes({0x07, 0x03, 0x02, 0x02, 0x07, 0x2C, 0xFF, 0xFF, 0x04, 0x00, 0xFE, 0xFF}));
}

WORLD_TEST_F(WeaponInstance, DeserializeRebuildsAndRegistersTheInstance) {
    const auto bytes = Bytes({0x07, 0x03, 0x02, 0x02, 0x1E, 0x2C, 0x01, 0x00, 0x04, 0x00, 0x01, 0x00});
    Registration registration = Registration::None;
    const auto instance = PlayerWeaponData::Deserialize(bytes, &registration);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(registration, Registration::Added);
    EXPECT_EQ(instance->WeaponId(), 7);
    EXPECT_EQ(instance->Level(), 3);
    EXPECT_EQ(instance->SkinId(), 2);
    EXPECT_EQ(instance->CatalogSkin()->SkinIndex, 2);
    EXPECT_EQ(instance->InstanceId(), 4);
    EXPECT_EQ(instance->WielderId(), 1);
    // Only the owner's room id travels in the record, so the name is a placeholder and the backend
    // id is empty.
    EXPECT_EQ(instance->OwnerProfile()->DisplayName, "Player");
    EXPECT_EQ(instance->OwnerProfile()->BackendId, "");
    EXPECT_EQ(instance->OwnerProfile()->PlayerId, 1);
    EXPECT_EQ(instance->AmmoData()->CurrentAmmoInClip(), 30);
    // 0x2C reads back as 44. An owned count of 300 cut by Serialize arrives as this same 44, since
    // the lost high bits cannot be recovered.
    EXPECT_EQ(instance->AmmoData()->CurrentlyOwnedAmmo(), 44);
    // The instance registers under 7000400001, built from the received weapon, instance and owner.
    EXPECT_EQ(instance->UniqueId(), 7 * kWeaponFactor + 4 * kInstanceFactor + 1);
    EXPECT_EQ(PlayerWeaponData::Find(instance->UniqueId()), instance);

    // Every record is a new object; the registry keeps the latest.
    const auto again = PlayerWeaponData::Deserialize(bytes, &registration);
    EXPECT_NE(again, instance);
    // Reading the same bytes twice gives the same unique id, which counts as a replacement because
    // the owner matches.
    EXPECT_EQ(registration, Registration::Replaced);
    EXPECT_EQ(PlayerWeaponData::Find(instance->UniqueId()), again);

    // Round trip, owner -1 included.
    const auto unowned = PlayerWeaponData::Deserialize(
        Bytes({0x09, 0x01, 0x00, 0x02, 0x01, 0x00, 0xFF, 0xFF, 0x01, 0x00, 0xFF, 0xFF}));
    ASSERT_NE(unowned, nullptr);
    // The two bytes FF FF are read as a signed number, giving -1 and not 65535.
    EXPECT_EQ(unowned->OwnerProfile()->PlayerId, -1);
    EXPECT_EQ(unowned->UniqueId(), 9 * kWeaponFactor + kInstanceFactor - 1);
    const auto written = PlayerWeaponData::Serialize(unowned);
    EXPECT_EQ(std::vector<uint8_t>(written->begin(), written->end()),
              Bytes({0x09, 0x01, 0x00, 0x02, 0x01, 0x00, 0xFF, 0xFF, 0x01, 0x00, 0xFF, 0xFF}));

    // Instance id 0 is never registered.
    EXPECT_EQ(PlayerWeaponData::Deserialize(Bytes({7, 1, 0, 2, 1, 1, 5, 0, 0, 0, 5, 0}), &registration)->UniqueId(), 0);
    // The variable still held Replaced from the earlier call, so None was really written here.
    EXPECT_EQ(registration, Registration::None);
}

WORLD_TEST_F(WeaponInstance, DeserializeDropsWhatCannotBeAnInstance) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* logged;
    };
    // Two cases miss the exact length of twelve by one byte on either side, and one has no bytes.
    // The last has the right length and fails at the catalog lookup instead.
    const Case cases[] = {
        {"short", Bytes({7, 1, 0, 2, 1, 1, 1, 0, 1, 0, 1}), "11 bytes"},
        {"long", Bytes({7, 1, 0, 2, 1, 1, 1, 0, 1, 0, 1, 0, 0}), "13 bytes"},
        {"empty", {}, "0 bytes"},
        {"weapon not in the catalog", Bytes({42, 1, 0, 2, 1, 1, 1, 0, 1, 0, 1, 0}), "weapon the catalog does not have"},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that a message left by an earlier one cannot satisfy the
        // check.
        Logs().Clear();
        // Starts at Added so that the None expected below proves a failed read resets the output.
        Registration registration = Registration::Added;
        EXPECT_EQ(PlayerWeaponData::Deserialize(c.bytes, &registration), nullptr) << c.name;
        EXPECT_EQ(registration, Registration::None) << c.name;
        EXPECT_TRUE(Logs().Contains(engine::LogType::Error, c.logged)) << c.name << "\n" << Logs().Dump();
    }
    // The same layout with weapon 12 is accepted, and the registration output may be left out.
    EXPECT_NE(PlayerWeaponData::Deserialize(Bytes({12, 1, 0, 2, 1, 1, 1, 0, 1, 0, 1, 0})), nullptr);
}

WORLD_TEST_F(WeaponInstance, ASkinTheCatalogDoesNotHaveStillGivesTheWeapon) {
    // A peer's skin that this catalog does not list: the weapon's skin 0 entry stands in, the
    // received index is kept and sent on as it came.
    const auto bytes = Bytes({7, 2, 9, 2, 30, 90, 3, 0, 1, 0, 3, 0});
    Registration registration = Registration::None;
    const auto unknown = PlayerWeaponData::Deserialize(bytes, &registration);
    ASSERT_NE(unknown, nullptr) << Logs().Dump();
    EXPECT_EQ(registration, Registration::Added);
    EXPECT_EQ(unknown->SkinId(), 9);
    ASSERT_NE(unknown->CatalogSkin(), nullptr);
    EXPECT_EQ(unknown->CatalogSkin(), Manager().SkinCatalogItems().at(7).at(0));
    EXPECT_EQ(unknown->LevelData()->Level, 2);
    EXPECT_EQ(PlayerWeaponData::Find(unknown->UniqueId()), unknown);
    const auto written = PlayerWeaponData::Serialize(unknown);
    EXPECT_EQ(std::vector<uint8_t>(written->begin(), written->end()), bytes);

    // A weapon without catalog skins: no skin entry, whatever the index.
    const auto skinless = PlayerWeaponData::Deserialize(Bytes({12, 1, 1, 2, 1, 1, 1, 0, 1, 0, 1, 0}));
    ASSERT_NE(skinless, nullptr);
    EXPECT_EQ(skinless->SkinId(), 1);
    EXPECT_EQ(skinless->CatalogSkin(), nullptr);
    // Neither the unknown skin nor the skinless weapon counts as an error, so nothing is logged as
    // one.
    EXPECT_EQ(Logs().Count(engine::LogType::Error), 0) << Logs().Dump();
}

WORLD_TEST_F(WeaponInstance, ADecodedRecordNeverReplacesAnotherOwnersInstance) {
    // An owner whose room id became known after registration: its instance sits under -1.
    const auto owner = Owner(-1, "Local");
    // Registered while the owner's id is still -1, which gives 9000099999. The update on the next
    // line changes the profile but does not move the entry.
    const auto local = PlayerWeaponData::Create(9, 1, -1, 1, 0, owner);
    owner->UpdateOwnerPlayerId(5);
    ASSERT_EQ(owner->PlayerId, 5);

    Registration registration = Registration::None;
    // These bytes name weapon 9, instance 1 and owner -1, and so lead to the same 9000099999.
    const auto received = PlayerWeaponData::Deserialize(
        Bytes({0x09, 0x01, 0x00, 0x02, 0x01, 0x00, 0xFF, 0xFF, 0x01, 0x00, 0xFF, 0xFF}), &registration);
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(registration, Registration::Conflict);
    // A conflicting weapon is still returned for use, but with unique id 0, and the registered one
    // keeps its place.
    EXPECT_EQ(received->UniqueId(), 0);
    EXPECT_EQ(PlayerWeaponData::Find(local->UniqueId()), local);

    // Instance ids past 9999 run into the weapon digits: weapon 7 instance 10001 is weapon 8
    // instance 1 of the same owner.
    Manager().WeaponCatalogItems()[8] = Manager().WeaponCatalogItems()[12];
    // This instance takes the id 8000100002.
    const auto other = PlayerWeaponData::Create(8, 1, 2, 1, 0, Owner(2));
    // The bytes 11 27 are 0x2711, or 10001. 7000000000 + 10001 * 100000 + 2 is also 8000100002, so
    // two different weapons meet at one id.
    const auto collided = PlayerWeaponData::Deserialize(
        Bytes({0x07, 0x01, 0x00, 0x02, 0x01, 0x00, 0x02, 0x00, 0x11, 0x27, 0x02, 0x00}), &registration);
    ASSERT_NE(collided, nullptr);
    EXPECT_EQ(registration, Registration::Conflict);
    EXPECT_EQ(PlayerWeaponData::Find(other->UniqueId()), other);
}

WORLD_TEST_F(WeaponInstance, SerializeFillsInAMissingInstanceOrOwner) {
    // No local record yet: nothing can stand in for a missing instance.
    EXPECT_FALSE(PlayerWeaponData::Serialize(nullptr));
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "Player weapon data is null"));

    // Sets static state by reference. It has to be cleared at the end of the test, or later tests
    // would see this id as the local player.
    BackendDataManager::LocalPlayerBackendID() = "local-id";
    auto local = std::make_shared<PlayerBackendData>("local-id");
    const auto knife = PlayerWeaponData::Create(9, 0, 6, 1, 0, Owner(6, "Local"));
    local->AddWeaponToInventory("9", knife);
    Manager().BackendDataList()["local-id"] = local;
    // Now that a local record exists, its weapon 9 stands in for the null argument.
    const auto bytes = PlayerWeaponData::Serialize(nullptr);
    ASSERT_TRUE(bytes);
    // The bytes checked are the weapon, the low byte of the owner id and the low byte of the
    // instance id.
    EXPECT_EQ((*bytes)[0], 9);
    EXPECT_EQ((*bytes)[6], 6);
    EXPECT_EQ((*bytes)[8], 1);
    EXPECT_EQ(knife->InstanceId(), 1);

    Logs().Clear();
    const auto ownerless = PlayerWeaponData::Create(7, 2, 3, 1, 0, nullptr);
    ASSERT_TRUE(PlayerWeaponData::Serialize(ownerless));
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "Owner profile is null."));
    // The missing owner is filled in on the instance that was passed, not on a temporary, and
    // takes the local player's backend id.
    ASSERT_NE(ownerless->OwnerProfile(), nullptr);
    EXPECT_EQ(ownerless->OwnerProfile()->DisplayName, "Player");
    EXPECT_EQ(ownerless->OwnerProfile()->BackendId, "local-id");
    BackendDataManager::LocalPlayerBackendID().clear();
}

WORLD_TEST_F(WeaponInstance, DeserializedAmmunitionStartsFromTheReceivedCounts) {
    const auto instance = PlayerWeaponData::Deserialize(Bytes({7, 2, 0, 2, 0xFF, 0x00, 3, 0, 1, 0, 3, 0}));
    ASSERT_NE(instance, nullptr);
    // Received counts are not limited to the catalog's values: 255 rounds stay in a clip of size
    // 30. Clip size and maximum still come from the catalog.
    EXPECT_EQ(instance->AmmoData()->CurrentAmmoInClip(), 255);
    EXPECT_EQ(instance->AmmoData()->CurrentlyOwnedAmmo(), 0);
    EXPECT_EQ(instance->AmmoData()->ClipSize(), 30);
    EXPECT_EQ(instance->AmmoData()->MaxAmmo(), 90);
}
