/*
 * Lays carried weapons on the ground through the drop manager, hands them to the match screen's
 * pickup panel, and checks when the panel hides and what a press on its button changes. Showing
 * and hiding go through the screen, while results are read from the panel and the local inventory.
 * Each test starts the match before it touches the scene's drops or inventories.
 */
#include <gtest/gtest.h>

#include <memory>

#include "backend/PlayerWeaponData.h"
#include "hud/PickupPanel.h"
#include "hud/RoomUI.h"
#include "match/DroppedWeapon.h"
#include "match/GameModeSettings.h"
#include "match/PickupDropManager.h"
#include "match/modes/BasicGameMode.h"
#include "platform/ui/Button.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/Text.h"
#include "tests/support/LoadoutWorld.h"

namespace {

class Pickup : public torvex::test::LoadoutWorld {
protected:
    // The local player's weapon of that slot lying at the origin.
    DroppedWeapon* Lay(SlotTypes slot) {
        // The at call throws for a slot without a carried weapon, so only weapons in the current
        // loadout can be laid.
        return Scene().Drops->DropWeapon(LocalInventory().CarriedWeapons.at(slot), glm::vec3(0.0f));
    }
    PickupPanel& Panel() { return *Scene().Screen->_pickupPanel; }
};

}  // namespace

WORLD_TEST_F(Pickup, ThePanelHidesOnlyForItsOwnWeaponOrForAll) {
    StartMatch();
    DroppedWeapon* rifle = Lay(SlotTypes::Primary);
    DroppedWeapon* pistol = Lay(SlotTypes::Secondary);
    ASSERT_NE(rifle, nullptr);
    Scene().Screen->SetPickupPanel(rifle);
    EXPECT_TRUE(Panel().Shown());
    EXPECT_EQ(Panel()._weaponNameText->GetText(), "Weapon 1");
    // Hiding is matched by unique id: with two drops close together, the pistol's id must not
    // close a panel opened for the rifle.
    Scene().Screen->DisablePickupPanel(pistol->PlayerWeaponData->UniqueId());
    EXPECT_TRUE(Panel().Shown());
    Scene().Screen->DisablePickupPanel(rifle->PlayerWeaponData->UniqueId());
    EXPECT_FALSE(Panel().Shown());
    Scene().Screen->SetPickupPanel(pistol);
    // -1 stands for whichever weapon is shown, so it closes the pistol's panel without naming its
    // id.
    Scene().Screen->DisablePickupPanel(-1);
    EXPECT_FALSE(Panel().Shown());
}

WORLD_TEST_F(Pickup, APressInAKeepingModeTakesTheWeaponAsDefaultAtOnce) {
    StartMatch();
    auto selected = std::make_shared<BasicGameMode>();
    selected->_keepPickedWeapon = true;
    Settings<GameModeSettings>::Instance().SelectedGameMode = selected;
    // Player 4's shotgun lies there; the local default primary is the rifle.
    const Remote remote = AddRemoteAvatar(4);
    GiveRemoteWeapon(remote, kShotgun);
    DroppedWeapon* shotgun = Scene().Drops->DropWeapon(remote.Stats->Inventory().CarriedWeapons.at(SlotTypes::Primary), glm::vec3(0.0f));
    ASSERT_NE(shotgun, nullptr);
    Scene().Screen->SetPickupPanel(shotgun);
    // Guards the later check, which would prove nothing if the default were already the shotgun.
    ASSERT_EQ(LocalInventory().DefaultPrimary()->WeaponId(), kRifle);
    // No frame is stepped after the press, so what follows is the handler's immediate effect.
    Panel()._weaponPickupButton->OnPointerClick({});
    // Before the room hands it over (this world has no room).
    EXPECT_EQ(LocalInventory().DefaultPrimary()->WeaponId(), kShotgun);
    EXPECT_TRUE(Panel().Shown());
}
