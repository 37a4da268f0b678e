/*
 * Checks a weapon's two ammo counters, the rounds in the clip and the spare rounds owned, through
 * construction, reset, reload and firing. Reloads also go out on the event bus, where a plain
 * handler stores the message count and the last sender in thread-local variables. Those outlive a
 * single reload, so the count is set to zero before each one that is checked.
 */
#include <gtest/gtest.h>

#include "combat/AmmoData.h"
#include "core/EventManager.h"
#include "core/events/EventWeaponAmmoChange.h"
#include "tests/support/WorldFixture.h"

namespace {

thread_local int g_ammoMessages = 0;
thread_local const AmmoData* g_lastAmmo = nullptr;

void OnAmmoChange(const EventWeaponAmmoChange& message) {
    ++g_ammoMessages;
    g_lastAmmo = message.CurrentAmmo();
}

// A new AmmoData starts full, so the counters under test are set afterwards.
AmmoData Counters(int32_t clipSize, int32_t maxAmmo, int32_t inClip, int32_t owned) {
    AmmoData ammo(clipSize, maxAmmo, false);
    ammo.ChangeAmmoSettings(inClip, owned);
    return ammo;
}

}  // namespace

WORLD_TEST(AmmoData, StartsFullAndKeepsTheMaximumWithinAByte) {
    const AmmoData ammo(30, 90, true);
    EXPECT_EQ(ammo.CurrentAmmoInClip(), 30);
    EXPECT_EQ(ammo.CurrentlyOwnedAmmo(), 90);
    EXPECT_TRUE(ammo.Unlimited());
    EXPECT_TRUE(Logs().Entries().empty());

    // The maximum of 300 is cut to 255 and logged as an error, while the clip size of 100 fits and
    // stays.
    AmmoData large(100, 300, false);
    EXPECT_EQ(large.MaxAmmo(), 255);
    EXPECT_EQ(large.CurrentlyOwnedAmmo(), 255);
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "Max ammo should be much than byte limit"));
    // Moves both counters away from full first, so that Reset has something to restore; the spare
    // rounds return to the cut 255, not to 300.
    large.ChangeAmmoSettings(3, 4);
    large.Reset();
    EXPECT_EQ(large.CurrentAmmoInClip(), 100);
    EXPECT_EQ(large.CurrentlyOwnedAmmo(), 255);
}

WORLD_TEST(AmmoData, ReloadMovesSpareRoundsIntoTheClip) {
    struct Case {
        const char* name;
        ReloadTypes type;
        int32_t inClip, owned;
        int32_t expectClip, expectOwned;
        bool sent;
    };
    // The clip holds 30. With 10 in it there is room for 20, but only 5 are spare, giving 15 and
    // 0; with 28 in it, 2 of the 5 move, giving 30 and 3. An unknown type changes nothing and
    // sends nothing.
    const Case cases[] = {
        {"full, short of spare rounds", ReloadTypes::Full, 10, 5, 15, 0, true},
        {"full, enough spare rounds", ReloadTypes::Full, 28, 5, 30, 3, true},
        {"full with a full clip still counts", ReloadTypes::Full, 30, 5, 30, 5, true},
        {"one shell", ReloadTypes::One, 4, 5, 5, 4, true},
        {"one shell into a full clip", ReloadTypes::One, 30, 5, 30, 5, false},
        {"one shell without spare rounds", ReloadTypes::One, 4, 0, 4, 0, false},
        {"unknown type", static_cast<ReloadTypes>(7), 4, 5, 4, 5, false},
    };
    EventManager::RegisterHandler<EventWeaponAmmoChange>(&OnAmmoChange);
    for (const Case& c : cases) {
        g_ammoMessages = 0;
        AmmoData ammo = Counters(30, 90, c.inClip, c.owned);
        ammo.Reload(c.type, true);
        EXPECT_EQ(ammo.CurrentAmmoInClip(), c.expectClip) << c.name;
        EXPECT_EQ(ammo.CurrentlyOwnedAmmo(), c.expectOwned) << c.name;
        EXPECT_EQ(g_ammoMessages, c.sent ? 1 : 0) << c.name;
        if (c.sent) {
            // The message points at the reloaded object itself, so this comparison has to happen
            // while ammo is still in scope.
            EXPECT_EQ(g_lastAmmo, &ammo) << c.name;
        }
    }
    // Only the local player's reloads are announced.
    g_ammoMessages = 0;
    AmmoData remote = Counters(30, 90, 10, 5);
    remote.Reload(ReloadTypes::Full, false);
    EXPECT_EQ(remote.CurrentAmmoInClip(), 15);
    EXPECT_EQ(g_ammoMessages, 0);
    EventManager::UnregisterHandler<EventWeaponAmmoChange>(&OnAmmoChange);
}

TEST(AmmoData, DeductStaysWithinTheClip) {
    // Firing on an empty clip stays at 0 and draws nothing from the 90 spare rounds.
    AmmoData empty = Counters(30, 90, 0, 90);
    empty.DeductAmmo();
    EXPECT_EQ(empty.CurrentAmmoInClip(), 0);

    // A clip larger than the spare maximum loses one round per shot, not its surplus.
    AmmoData small(30, 10, false);
    small.DeductAmmo();
    EXPECT_EQ(small.CurrentAmmoInClip(), 29);
    EXPECT_EQ(small.CurrentlyOwnedAmmo(), 10);
}
