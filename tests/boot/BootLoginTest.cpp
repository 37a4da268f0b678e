/*
 * Boots twice from the first scene and checks that both boots end in one account: the first
 * creates it and notes its id, and the second, after a world restart, must log in under that same
 * id without another account being created.
 */
#include "backend/BackendDataManager.h"
#include "tests/boot/BootWorld.h"

namespace {

using torvex::test::BootWorld;

class BootLogin : public BootWorld {};

}  // namespace

WORLD_TEST_F(BootLogin, HandOverLogsInAndARestartReusesTheAccount) {
    World().Scenes().LoadScene(0);
    ASSERT_TRUE(StepUntil([this] { return Logs().Contains("logged in as") || Logs().Contains("new account"); }, 600))
        << Logs().Dump();
    const std::string first = PlayerService::Data::BackendDataManager::LocalPlayerBackendID();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(Logs().CountContaining("a new account was created"), 1);

    RestartWorld();
    World().Scenes().LoadScene(0);
    ASSERT_TRUE(StepUntil([this] { return Logs().Contains("logged in as"); }, 600)) << Logs().Dump();
    EXPECT_EQ(PlayerService::Data::BackendDataManager::LocalPlayerBackendID(), first);
    EXPECT_EQ(Logs().CountContaining("a new account was created"), 1);
}
