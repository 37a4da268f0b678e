// A boot against a database file opens it and makes its writes durable on the backend server's
// thread: neither the world's set-up nor any frame of the game thread waits for a file sync.
#include "platform/backend/server/SqliteSyncCounter.h"
#include "tests/boot/BootWorld.h"

#include <string>
#include <thread>
#include <vector>

namespace {

using platform::backend::SqliteSyncCounter;
using torvex::test::BootWorld;

class BackendBoot : public BootWorld {
protected:
    // Counted from before the world's backend opens its database, as a launch opens it.
    void SetUpWorld() override {
        gameSyncsBeforeOpen = SqliteSyncCounter::SyncsOn(std::this_thread::get_id());
        BootWorld::SetUpWorld();
    }
    int64_t gameSyncsBeforeOpen = 0;
};

}  // namespace

WORLD_TEST_F(BackendBoot, NoFrameOfABootSyncsOnTheGameThread) {
    const std::thread::id game = std::this_thread::get_id();
    // The first boot makes the account, the second logs into it again.
    const std::vector<std::string> boots = {"a new account was created", "logged in as"};
    for (const std::string& logged : boots) {
        if (logged != boots.front()) RestartWorld();  // opens the database again, before any frame
        const int64_t gameBefore = gameSyncsBeforeOpen;
        const int64_t allBefore = SqliteSyncCounter::TotalSyncs();
        World().Scenes().LoadScene(0);
        ASSERT_TRUE(StepUntil([&] { return Logs().Contains(logged); }, 900)) << Logs().Dump();
        StepFrames(120);  // and what the menu writes behind it
        EXPECT_EQ(SqliteSyncCounter::SyncsOn(game) - gameBefore, 0) << logged;
        EXPECT_GT(SqliteSyncCounter::TotalSyncs() - allBefore, 0) << "the boot's writes were made durable elsewhere";
    }
}
