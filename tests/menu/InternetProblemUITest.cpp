// The no-internet overlay as the loading scene builds it.
#include "tests/boot/BootWorld.h"

#include "menu/InternetProblemUI.h"
#include "platform/services/InProcessReachability.h"
#include "platform/ui/Button.h"

#include <gtest/gtest.h>

using Net = platform::services::ReachabilityStatus;
using platform::services::Services;
using torvex::test::BootWorld;

WORLD_TEST_F(BootWorld, TheTryAgainButtonWaitsOfflineAndTheOverlayHidesOnAVerifiedStatus) {
    auto& network = Services::LocalReachability();
    // Set before the scene loads, so that the boot itself runs into the missing connection and
    // brings up the overlay.
    network.SetNetworkStatus(Net::Offline);
    LoadLoadingScene();
    StepSeconds(1.0f);
    ASSERT_TRUE(OverlayShown());

    auto* tryAgain = ui::FindWidget<ui::Button>(Root("InternetProblemUI"), "Canvas/Panel/TryAgain");
    ASSERT_NE(tryAgain, nullptr);
    // The click is accepted while offline, but it only swaps the button for the waiting view.
    EXPECT_TRUE(tryAgain->Click());
    EXPECT_TRUE(OverlayShown());
    EXPECT_FALSE(WidgetActive("InternetProblemUI", "Canvas/Panel/TryAgain"));
    EXPECT_TRUE(WidgetActive("InternetProblemUI", "Canvas/Panel/Waiting"));
    // An error is a change of status but not a verified connection, so the overlay must go on
    // waiting.
    network.SetNetworkStatus(Net::Error);
    StepFrames(2);
    EXPECT_TRUE(OverlayShown());
    EXPECT_TRUE(WidgetActive("InternetProblemUI", "Canvas/Panel/Waiting"));

    network.SetNetworkStatus(Net::NetVerified);
    StepFrames(2);
    EXPECT_FALSE(OverlayShown());
}

WORLD_TEST_F(BootWorld, TryAgainWithInternetHidesTheOverlay) {
    LoadLoadingScene();
    ASSERT_TRUE(BootUntilHandOver());
    InternetProblemUI* overlay = InternetProblemUI::TryInstance();
    ASSERT_NE(overlay, nullptr);
    // The boot succeeded, so the overlay is opened by hand. It must come up with the button and
    // not with the waiting view.
    overlay->ActivateCanvas();
    EXPECT_TRUE(OverlayShown());
    EXPECT_TRUE(WidgetActive("InternetProblemUI", "Canvas/Panel/TryAgain"));
    EXPECT_FALSE(WidgetActive("InternetProblemUI", "Canvas/Panel/Waiting"));
    // With a connection the overlay hides within the click itself; no frame is stepped before the
    // check.
    ui::FindWidget<ui::Button>(Root("InternetProblemUI"), "Canvas/Panel/TryAgain")->Click();
    EXPECT_FALSE(OverlayShown());

    // It outlives the loading scene.
    World().Scenes().LoadScene(2);
    StepFrames(1);
    // Comparing with the earlier pointer shows that the same overlay survived, not that a new one
    // took its place.
    EXPECT_EQ(InternetProblemUI::TryInstance(), overlay);
}
