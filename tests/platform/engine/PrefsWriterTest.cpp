// Saving preferences off the frame: the writer thread, coalescing, results coming back to the
// store's own thread, and a world whose frames never sync a file.
#include "tests/support/TestFiles.h"
#include "tests/support/WorldFixture.h"
#include "tests/platform/engine/HeldDisk.h"
#include "platform/engine/FileUtil.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/PrefsStore.h"
#include "platform/engine/Script.h"
#include "platform/engine/Time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::LogType;
using engine::Prefs;
using engine::PrefsStore;
using torvex::test::HeldDisk;
using torvex::test::TempFolder;

namespace {

// Holds the value of "k" in a file's text, as the store writes it.
bool Holds(const std::string& text, int value) {
    // The newline at the end of the search text is part of the test: without it, looking for 1
    // would also match a stored 12. It also means "k" has to be the last entry, since a comma
    // after the number would break the match.
    return text.find("\"k\": " + std::to_string(value) + "\n") != std::string::npos;
}

}  // namespace

// The disk is held shut during the first write, so later saves pile up behind it. Of five saves
// only two reach the disk: 1 was already being written, and 2, 3 and 4 give way to 5.
TEST(PrefsWriter, ChangesDuringAWriteCoalesceIntoTheNewestSnapshot) {
    TempFolder dir;
    const fs::path file = dir.Path() / "prefs.json";
    // Declared outside the block because the store's writer calls into it until the store is gone,
    // and because its contents are read after that.
    HeldDisk disk;
    {
        PrefsStore store(file, {}, disk.Write());
        store.SetInt("k", 1);
        ASSERT_TRUE(store.Save());
        // The writer must have picked up the first snapshot before "k" changes again. Without this
        // wait the loop could replace that snapshot too, and the count of two writes would depend
        // on timing.
        ASSERT_TRUE(disk.AwaitWrites(1));
        for (int i = 2; i <= 5; ++i) {
            store.SetInt("k", i);
            EXPECT_TRUE(store.Save()) << "a save never waits for the disk";
        }
        EXPECT_TRUE(store.IsDirty()) << "nothing is on disk yet";
        // The two flags part ways here: handing over a snapshot clears the unsent changes, while
        // the store stays dirty until a write has succeeded.
        EXPECT_FALSE(store.HasUnsentChanges());

        disk.Open();
        EXPECT_TRUE(store.WaitForWrites());
        EXPECT_FALSE(store.IsDirty());
        EXPECT_EQ(store.WritesCompleted(), 2);
    }
    const std::vector<std::string> written = disk.Contents();
    ASSERT_EQ(written.size(), 2u) << "the first snapshot, then only the newest";
    EXPECT_TRUE(Holds(written[0], 1)) << written[0];
    EXPECT_TRUE(Holds(written[1], 5)) << written[1];
    // A second store reads the file afresh, so this checks what is really on disk and not the
    // first store's memory.
    EXPECT_EQ(PrefsStore(file).GetInt("k"), 5);
}

TEST(PrefsWriter, DestroyingTheStoreWaitsForTheWriteInFlight) {
    TempFolder dir;
    const fs::path file = dir.Path() / "prefs.json";
    HeldDisk disk;
    // Lives outside the block because the store's destructor has to run while this thread is still
    // sleeping; it can only be joined after that.
    std::thread opener;
    {
        PrefsStore store(file, {}, disk.Write());
        store.SetString("k", "kept");
        store.Save();
        ASSERT_TRUE(disk.AwaitWrites(1));
        opener = std::thread([&disk] {
            // The delay lets the test thread reach the end of the block while the write is still
            // held, so that the destructor has something to wait for.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            disk.Open();
        });
    }
    opener.join();
    EXPECT_EQ(PrefsStore(file).GetString("k"), "kept");
}

TEST(PrefsWriter, OneStoresSlowDiskNeverHoldsAnother) {
    TempFolder dir;
    HeldDisk slow;
    PrefsStore stuck(dir.Path() / "stuck.json", {}, slow.Write());
    stuck.SetInt("k", 1);
    stuck.Save();
    ASSERT_TRUE(slow.AwaitWrites(1));

    // This store gets no write function of its own, so its write goes to the real file while the
    // first store's is still held.
    PrefsStore other(dir.Path() / "other.json");
    other.SetInt("k", 2);
    other.Save();
    EXPECT_TRUE(other.WaitForWrites());
    EXPECT_FALSE(other.IsDirty());
    EXPECT_TRUE(stuck.IsDirty());
    EXPECT_EQ(PrefsStore(dir.Path() / "other.json").GetInt("k"), 2);
    // Must come before the end of the test: the destructor of the stuck store waits for its write,
    // which cannot finish while the disk is held.
    slow.Open();
}

// Each save is answered by the next scripted result: a reason to fail, or success.
TEST(PrefsWriter, FailuresAreLoggedOncePerReasonAndTheChangesGoOutAgain) {
    TempFolder dir;
    struct Step {
        const char* failure;  // null: written
        int failuresInARow;
    };
    // A repeated reason is logged once, a new reason is logged again, and a success resets both
    // the count and the memory of the reason. So "disk full" is logged at steps 0 and 4 but not at
    // 1, "read-only" at step 2, and the recovery at steps 3 and 5.
    const std::vector<Step> steps = {{"disk full", 1}, {"disk full", 2}, {"read-only", 3}, {nullptr, 0},
                                     {"disk full", 1}, {nullptr, 0}};
    // Guards the step index and the contents, which the write function changes on the writer's
    // thread. These locals are declared before the store so that they outlive its writer.
    std::mutex mutex;
    size_t next = 0;
    std::vector<std::string> contents;
    PrefsStore store(dir.Path() / "prefs.json", {},
                     [&](const fs::path&, std::string_view content, std::string* error) {
                         const std::lock_guard lock(mutex);
                         contents.emplace_back(content);
                         // Each write uses up one step, and at() throws instead of reading past
                         // the end if the store writes more often than the script expects.
                         const Step& step = steps.at(next++);
                         if (step.failure) *error = step.failure;
                         return step.failure == nullptr;
                     });
    LogCapture log;
    store.SetInt("first", 1);  // changed once, before the failures: must reach the disk all the same
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        store.SetInt("k", static_cast<int>(i));
        store.Save();
        // Waiting in every round keeps one save to one write; without it, saves could coalesce and
        // the steps would no longer line up with the loop.
        EXPECT_EQ(store.WaitForWrites(), steps[i].failure == nullptr);
        EXPECT_EQ(store.FailuresInARow(), steps[i].failuresInARow);
        EXPECT_EQ(store.IsDirty(), steps[i].failure != nullptr);
        // After a failure the changes count as unsent again, which is what makes the next save
        // carry them.
        EXPECT_EQ(store.HasUnsentChanges(), steps[i].failure != nullptr);
    }
    EXPECT_EQ(store.FailedSaves(), 4);
    EXPECT_EQ(store.WritesCompleted(), 2);
    EXPECT_EQ(log.CountContaining("Saved preferences not written: disk full"), 2) << log.Dump();
    EXPECT_EQ(log.CountContaining("Saved preferences not written: read-only"), 1) << log.Dump();
    EXPECT_EQ(log.CountContaining("Saved preferences written again"), 2) << log.Dump();
    ASSERT_EQ(contents.size(), steps.size());
    // The key set once before the loop appears in all six texts, so a snapshot holds the full set
    // of preferences and not just what changed since the last save.
    for (const std::string& text : contents) EXPECT_NE(text.find("\"first\": 1"), std::string::npos) << text;
}

// With no file behind it, a save succeeds at once and clears the dirty flag, and waiting returns
// true although no write was ever made.
TEST(PrefsWriter, AStoreInMemoryStartsNoWriter) {
    PrefsStore store;
    store.SetInt("k", 1);
    EXPECT_TRUE(store.Save());
    EXPECT_FALSE(store.IsDirty());
    EXPECT_TRUE(store.WaitForWrites());
    EXPECT_EQ(store.WritesCompleted(), 0);
}

// prefs.json is a folder, so the write fails; the writer must leave the logging to the frame.
WORLD_TEST(PrefsWriter, AWritersResultIsLoggedDuringTheWorldsNextFrame) {
    // The inner folder keeps the one named like the preferences file from being empty, so a plain
    // remove could not clear it out of the way either.
    fs::create_directories(DataDir() / World().Config().prefsFileName / "in-the-way");
    Prefs::SetInt("k", 1);
    StepFrames(1);  // hands the snapshot over at the end of the frame
    // The write ends at an unknown moment on another thread, so the test polls the queue without
    // stepping a frame, which would already run the result. The deadline turns a result that never
    // comes into a failure instead of a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (World().Queue()->Pending() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(World().Queue()->Pending(), 1u);
    EXPECT_EQ(Logs().CountContaining("Saved preferences not written"), 0) << "the result waits for a frame";
    StepFrames(1);
    EXPECT_EQ(Logs().CountContaining("Saved preferences not written"), 1) << Logs().Dump();
    EXPECT_TRUE(World().GetPrefs().IsDirty());
}

namespace {

// Game code that changes its preferences every frame, as a settings screen being dragged would.
class SettingsDragger : public engine::Script {
public:
    void Update() override {
        Prefs::SetInt("k", engine::Time::frameCount());
        Prefs::SetFloat("Volume", static_cast<float>(engine::Time::frameCount()) / 100.0f);
        // Frame 40 saves explicitly, as 40 % 10 is 0, while frame 41 does not; the test below
        // steps to both.
        if (engine::Time::frameCount() % 10 == 0) Prefs::Save();
    }
};

}  // namespace

WORLD_TEST(PrefsWriter, TheGameThreadNeverSyncsAFileForPreferences) {
    engine::GameObject::Create("settings")->AddComponent<SettingsDragger>();
    StepFrames(40);
    // Lets the writer finish first, so that the dirty flag and the file can be checked without a
    // race. How many writes were made depends on coalescing, hence only a lower bound on them.
    World().GetPrefs().WaitForWrites();
    EXPECT_EQ(engine::FileSyncsOnWorldThread(), 0);
    EXPECT_GE(World().GetPrefs().WritesCompleted(), 1);
    EXPECT_FALSE(World().GetPrefs().IsDirty());
    const fs::path file = DataDir() / World().Config().prefsFileName;
    EXPECT_EQ(PrefsStore(file).GetInt("k"), 40);
    EXPECT_EQ(PrefsStore(file).GetFloat("Volume"), 0.4f);

    // The last frame's change is on disk after a restart, without waiting in the test.
    StepFrames(1);
    RestartWorld();
    // Read before the new world has run a frame, so 41 can only have come from the file.
    EXPECT_EQ(Prefs::GetInt("k"), 41);

    // The count sees a sync made on the game thread.
    ASSERT_TRUE(engine::WriteFileAtomically(DataDir() / "note.txt", "x"));
    EXPECT_GE(engine::FileSyncsOnWorldThread(), 1);
}
