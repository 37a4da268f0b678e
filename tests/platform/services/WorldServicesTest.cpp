// The services' state belongs to one world: a restart starts it fresh, and two worlds never share it.
#include "platform/services/IHostedAnalytics.h"
#include "platform/services/IReachability.h"
#include "platform/services/Localization.h"
#include "platform/services/ServiceHub.h"
#include "platform/services/Services.h"
#include "tests/support/LockstepRunner.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::services::Localization;
using platform::services::Services;

// The two literals are joined at compile time, so the macro must expand to a string literal.
const std::string kAuthoredFolder = TORVEX_ASSETS_DIR "/localization";

class AlwaysMismatch final : public platform::services::IReachability {
public:
    platform::services::ReachabilityStatus Status() const override { return platform::services::ReachabilityStatus::Mismatch; }
    int AddStatusChangedListener(StatusChanged) override { return 1; }
    void RemoveStatusChangedListener(int) override {}
};

// English and French tables in the folder; returns it.
std::string WriteTables(const std::filesystem::path& folder) {
    // The same key has different text in each table, so translating Play shows which language is
    // in use.
    torvex::test::WriteBytes(folder / "English.json", R"({"Play": "Play"})");
    torvex::test::WriteBytes(folder / "French.json", R"({"Play": "Jouer"})");
    return folder.string();
}

// Moves this world's localization and services away from their defaults.
void ChangeEverything(const std::filesystem::path& tables, int& listenerCalls) {
    // The order matters: French does not exist in the default folder, so the tables come before
    // the language change. The listener is added in between to count exactly that change.
    Localization::SetTableFolder(WriteTables(tables));
    Localization::AddLanguageChangedListener([&listenerCalls] { ++listenerCalls; });
    // A failed assertion leaves only this helper, not the calling test, which then continues with
    // its own checks.
    ASSERT_TRUE(Localization::SetCurrentLanguage("French"));
    Services::SetReachability(std::make_unique<AlwaysMismatch>());
    Services::HostedAnalytics().CheckDependencies({});
}

// What a world that never changed anything shows.
void ExpectDefaults(int listenerCalls) {
    EXPECT_EQ(Localization::GetTableFolder(), kAuthoredFolder);
    EXPECT_EQ(Localization::GetCurrentLanguage(), "English");
    EXPECT_FALSE(Localization::HasLanguage("French"));
    EXPECT_EQ(Localization::Translate("Play"), "Play");
    EXPECT_EQ(Services::Reachability().Status(), platform::services::ReachabilityStatus::PendingVerification);
    EXPECT_TRUE(Services::Calls().empty());
    // The counter belongs to the test and outlives a restart. It stays at 1 from the earlier
    // change, and a higher value would mean that the listener had reached another world.
    EXPECT_EQ(listenerCalls, 1) << "only the change in the world that registered the listener";
}

WORLD_TEST(WorldServices, ARestartedWorldHasFreshServicesAndLocalization) {
    int listenerCalls = 0;
    ChangeEverything(DataDir() / "tables", listenerCalls);
    ASSERT_EQ(Localization::Translate("Play"), "Jouer");
    ASSERT_EQ(listenerCalls, 1);

    RestartWorld();
    ExpectDefaults(listenerCalls);
    // The old world's listener is gone with it.
    Localization::SetTableFolder(WriteTables(DataDir() / "tables"));
    // Repeats the language change in the new world. A listener carried over from the old one would
    // raise the count to 2.
    ASSERT_TRUE(Localization::SetCurrentLanguage("French"));
    EXPECT_EQ(listenerCalls, 1);
}

TEST(WorldServices, TwoWorldsOnTwoThreadsNeverSeeEachOthers) {
    // The folder and the counter are declared before the runner and so are destroyed after it,
    // which keeps them valid while its worlds still refer to them.
    const torvex::test::TempFolder tables;
    int listenerCalls = 0;
    torvex::test::LockstepRunner runner(2);
    runner.Run(0, [&](engine::World&) { ChangeEverything(tables.Path(), listenerCalls); });
    runner.StepFrames(2);
    runner.Run(1, [&](engine::World&) { ExpectDefaults(listenerCalls); });
    // Goes back to the first world after the second has created its own defaults. The French
    // setting, the replaced service and the single recorded call must still be there, so the
    // separation holds in both directions.
    runner.Run(0, [&](engine::World&) {
        EXPECT_EQ(Localization::GetCurrentLanguage(), "French");
        EXPECT_EQ(Services::Reachability().Status(), platform::services::ReachabilityStatus::Mismatch);
        EXPECT_EQ(Services::Calls(), std::vector<std::string>{"HostedAnalytics.CheckDependencies"});
    });
}

}  // namespace
