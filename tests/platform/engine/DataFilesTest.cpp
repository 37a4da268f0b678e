/*
 * Checks DataFiles, a flat folder of named files whose changes are visible to reads at once and
 * reach the disk later on a writer thread. WriteAll, AppendLine, Truncate and Delete hand over
 * changes, and reads combine what is still waiting with what is on disk. A test that looks at the
 * folder directly after a change therefore calls WaitForWrites first, or ends the world. To hold
 * the writer or make it fail, tests pass their own write function. The FileUtil tests cover the
 * atomic write and the plain read by themselves.
 */
#include "tests/support/TestFiles.h"
#include "tests/support/WorldFixture.h"
#include "tests/platform/engine/HeldDisk.h"
#include "platform/engine/DataFiles.h"
#include "platform/engine/FileUtil.h"
#include "platform/engine/Log.h"
#include "platform/engine/MainThreadQueue.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using engine::DataFiles;
using engine::LogCapture;
using engine::LogType;

using torvex::test::FileNames;
using torvex::test::HeldDisk;
using torvex::test::ReadBytes;
using torvex::test::TempFolder;
using torvex::test::WriteBytes;

namespace {

// Every entry below `folder` with the content of files: compares before and after.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    // A sorted map, because the order of a directory walk is unspecified and two snapshots have to
    // compare equal.
    std::map<std::string, std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string key = fs::relative(entry.path(), folder).string();
        // The prefix keeps a file whose text is "folder" apart from a real folder.
        out[key] = entry.is_regular_file() ? "file:" + ReadBytes(entry.path()) : "folder";
    }
    return out;
}

}  // namespace

TEST(DataFiles, NameRules) {
    struct Case {
        std::string name;
        bool valid;
    };
    // The valid rows use letters, digits, dots, hyphens and underscores, up to 128 bytes. The
    // names "." and ".." are refused because they mean folders, while "..." is an ordinary name.
    // The name with a zero byte is built with an explicit length, since without it the string
    // would end at "a" and be valid.
    const std::vector<Case> cases = {
        {"daily.dat", true},
        {"TimeRecords.dat", true},
        {"match_timer.dat", true},
        {"a-b_c.D9", true},
        {"x", true},
        {".hidden", true},
        {"...", true},
        {std::string(128, 'a'), true},
        {std::string(129, 'a'), false},
        {"", false},
        {".", false},
        {"..", false},
        {"../x", false},
        {"..\\x", false},
        {"a/b", false},
        {"/etc/passwd", false},
        {"a b", false},
        {"a\nb", false},
        {std::string("a\0b", 3), false},
        {"caf\xC3\xA9", false},
        {"~user", false},
        {"a:b", false},
        {"a*", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DataFiles::IsValidName(c.name), c.valid) << "name \"" << c.name << "\"";
    }
}

TEST(DataFiles, ConstructorCreatesTheFolder) {
    TempFolder dir;
    const fs::path root = dir.Path() / "a" / "b";
    // Neither a nor b exists yet, so the constructor has to create both levels.
    DataFiles files(root);
    EXPECT_TRUE(fs::is_directory(root));
    EXPECT_EQ(files.Root(), root);
    // PathOf only builds the path; x.dat does not have to exist.
    EXPECT_EQ(files.PathOf("x.dat"), root / "x.dat");
}

TEST(DataFiles, AnInvalidNameTouchesNothing) {
    TempFolder dir;
    const fs::path root = dir.Path() / "data";
    DataFiles files(root);
    // These files are the targets that "../x", "a/b" and "../data/inside" would reach if names
    // were simply joined to the root, so an operation that got through would find something to
    // read or change.
    WriteBytes(dir.Path() / "x", "outside");
    WriteBytes(root / "inside", "inside");
    fs::create_directories(root / "a");
    WriteBytes(root / "a" / "b", "nested");
    // Taken from the parent of the data folder, so changes outside the root show up as well.
    const auto before = Snapshot(dir.Path());

    // The name "../data/inside" leads back into the root and is still refused: the name itself is
    // judged, not the place it resolves to.
    const std::vector<std::string> names = {"../x", "a/b", "", "..", ".", "/tmp/x", (dir.Path() / "x").string(),
                                            "../data/inside", std::string(129, 'z')};
    for (const auto& name : names) {
        SCOPED_TRACE("name \"" + name + "\"");
        // A new capture for each name keeps the counts below separate.
        LogCapture log;
        EXPECT_FALSE(files.Exists(name));
        EXPECT_FALSE(files.AppendLine(name, "line"));
        EXPECT_FALSE(files.ReadLines(name).has_value());
        EXPECT_FALSE(files.ReadAll(name).has_value());
        EXPECT_FALSE(files.WriteAll(name, "text"));
        EXPECT_FALSE(files.Truncate(name));
        EXPECT_FALSE(files.Delete(name));
        EXPECT_TRUE(files.PathOf(name).empty());
        // Eight calls were made, so each logs exactly one error. An operation built on another one
        // must not report the same name twice.
        EXPECT_EQ(log.Count(LogType::Error), 8) << log.Dump();
        EXPECT_EQ(log.CountContaining("Invalid data file name: "), 8) << log.Dump();
        EXPECT_EQ(Snapshot(dir.Path()), before);
    }
}

TEST(DataFiles, AppendLineCreatesAndAppends) {
    TempFolder dir;
    DataFiles files(dir.Path());
    EXPECT_FALSE(files.Exists("log.dat"));
    ASSERT_TRUE(files.AppendLine("log.dat", R"({"a":1})"));
    EXPECT_TRUE(files.Exists("log.dat"));
    // An empty line is still a line: it adds just a newline and reads back as an empty string.
    ASSERT_TRUE(files.AppendLine("log.dat", ""));
    ASSERT_TRUE(files.AppendLine("log.dat", "third"));
    EXPECT_EQ(files.ReadAll("log.dat"), std::optional<std::string>("{\"a\":1}\n\nthird\n"));
    EXPECT_EQ(files.ReadLines("log.dat"), (std::optional<std::vector<std::string>>({R"({"a":1})", "", "third"})));
}

TEST(DataFiles, ReadLinesEdgeCases) {
    TempFolder dir;
    DataFiles files(dir.Path());
    // A missing file gives no value, which callers can tell from an empty file with its empty list
    // of lines.
    EXPECT_EQ(files.ReadLines("missing"), std::nullopt);
    EXPECT_EQ(files.ReadAll("missing"), std::nullopt);

    using Lines = std::vector<std::string>;
    // A newline ends a line and does not start another: "a\n" is one line, and "a\n\n" is two, the
    // second empty. Text after the last newline counts as a line too. A carriage return is not
    // removed, so "a\r\nb\n" gives "a\r" and "b".
    const std::vector<std::pair<std::string, Lines>> cases = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\nb", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\n\n", {"a", ""}},
        {"\n", {""}},
        {"\n\n", {"", ""}},
        {"a\n\nb\n", {"a", "", "b"}},
        {"a\r\nb\n", {"a\r", "b"}},
        {" \n", {" "}},
    };
    for (const auto& [content, lines] : cases) {
        // Written behind the back of files, which has no change waiting for "f", so each read has
        // to go to the disk. Content remembered from the previous round would fail here.
        WriteBytes(dir.Path() / "f", content);
        const auto read = files.ReadLines("f");
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(*read, lines) << "content \"" << content << "\"";
    }
}

TEST(DataFiles, WriteAllReplacesAtomicallyAndLeavesNoTemporaryFile) {
    TempFolder dir;
    DataFiles files(dir.Path());
    ASSERT_TRUE(files.WriteAll("state.json", "first"));
    ASSERT_TRUE(files.WriteAll("state.json", "second, longer"));
    ASSERT_TRUE(files.WriteAll("empty", ""));
    EXPECT_EQ(files.ReadAll("state.json"), std::optional<std::string>("second, longer"));
    EXPECT_EQ(files.ReadAll("empty"), std::optional<std::string>(""));
    // The folder is listed only after this, because a write still under way could have its
    // temporary file there.
    ASSERT_TRUE(files.WaitForWrites());
    EXPECT_EQ(FileNames(dir.Path()), (std::vector<std::string>{"empty", "state.json"}));
    EXPECT_EQ(ReadBytes(dir.Path() / "state.json"), "second, longer");
}

// While the writer is stuck on a file, every operation works on the newest content handed over,
// and what reaches the disk is that content, in one write a file.
TEST(DataFiles, ReadsAndAppendsSeeTheContentOnItsWayAndTheDiskGetsTheNewest) {
    TempFolder dir;
    HeldDisk disk;
    // The empty second argument means no queue. The disk is declared before files, so it is
    // destroyed after the object whose writer calls it.
    DataFiles files(dir.Path(), {}, disk.Write());
    // This append reaches the disk without the injected write function, which is why it does not
    // appear in disk.Writes() at the end.
    ASSERT_TRUE(files.AppendLine("log", "old"));
    ASSERT_TRUE(files.WriteAll("state", "first"));
    // From here until disk.Open() the writer is stuck, so the changes below stay in memory. The
    // append of "old" was handed over earlier and is already on disk.
    ASSERT_TRUE(disk.AwaitWrites(1));  // the writer now holds "first"

    ASSERT_TRUE(files.WriteAll("state", "second"));
    // Joins the waiting "second", which has no newline at its end, so the result is
    // "secondline\n". AppendLine puts a newline after its text, never before it.
    ASSERT_TRUE(files.AppendLine("state", "line"));
    ASSERT_TRUE(files.WriteAll("log", "new"));
    ASSERT_TRUE(files.AppendLine("log", "more"));
    ASSERT_TRUE(files.WriteAll("gone", "never written"));
    // Cancels content that is still waiting, so the file never appears on disk.
    ASSERT_TRUE(files.Delete("gone"));
    ASSERT_TRUE(files.Truncate("empty"));
    // Four changes in a row, starting with the deletion of a file that never existed. Only what
    // follows the last deletion counts, so "b\n" is left, without the "a".
    ASSERT_TRUE(files.Delete("revived"));
    ASSERT_TRUE(files.WriteAll("revived", "a"));
    ASSERT_TRUE(files.Delete("revived"));
    ASSERT_TRUE(files.AppendLine("revived", "b"));

    // No value means that the file must not exist, which differs from the empty text of "empty".
    const std::map<std::string, std::optional<std::string>> expected = {
        {"state", "secondline\n"}, {"log", "newmore\n"}, {"gone", std::nullopt}, {"empty", ""}, {"revived", "b\n"}};
    for (const auto& [name, content] : expected) {
        SCOPED_TRACE(name);
        EXPECT_EQ(files.ReadAll(name), content);
        EXPECT_EQ(files.Exists(name), content.has_value());
    }
    EXPECT_EQ(files.ReadLines("state"), (std::optional<std::vector<std::string>>({"secondline"})));
    EXPECT_EQ(FileNames(dir.Path()), std::vector<std::string>{"log"}) << "nothing written yet but the append";
    EXPECT_EQ(ReadBytes(dir.Path() / "log"), "old\n");

    disk.Open();
    ASSERT_TRUE(files.WaitForWrites());
    EXPECT_EQ(files.PendingWrites(), 0u);
    EXPECT_EQ(FileNames(dir.Path()), (std::vector<std::string>{"empty", "log", "revived", "state"}));
    // The same expectations as before the disk was opened: handing content to the disk must not
    // change what a reader sees.
    for (const auto& [name, content] : expected) {
        SCOPED_TRACE(name);
        EXPECT_EQ(files.ReadAll(name), content) << "read back from the disk";
    }
    using Writes = std::vector<std::pair<std::string, std::string>>;
    // Changes made while the writer was stuck are merged into one write for each file, in the
    // order the files were first changed. The write of "first" stands apart because it had already
    // begun, and "gone" has none.
    EXPECT_EQ(disk.Writes(), (Writes{{"state", "first"},
                                     {"state", "secondline\n"},
                                     {"log", "newmore\n"},
                                     {"empty", ""},
                                     {"revived", "b\n"}}));
}

// The writer never logs: its failure waits for the owner's queue, is logged once per reason, and
// the content stays readable until a later change of the file gets it onto the disk.
TEST(DataFiles, AFailedWriteIsLoggedByTheOwnerOnceAndTheNextChangeTriesAgain) {
    TempFolder dir;
    const auto queue = std::make_shared<engine::MainThreadQueue>();
    // Gives the outcome of each write: the first sees 2 and throws, the second sees 1 and returns
    // false, and later ones see 0 or less and really write. It is atomic because the writer thread
    // counts it down, and it is declared before files so that it outlives that thread.
    std::atomic<int> failuresLeft{2};
    DataFiles files(dir.Path(), queue, [&failuresLeft](const fs::path& path, std::string_view content, std::string* error) {
        const int left = failuresLeft.fetch_sub(1);
        // Both failures produce the same text, which is what lets the second one count as a repeat
        // and stay out of the log.
        const std::string reason = "Could not write file " + path.string() + ": no space left";
        if (left == 2) throw std::runtime_error(reason);  // a writer that throws fails the same way
        if (left == 1) {
            *error = reason;
            return false;
        }
        return engine::WriteFileAtomically(path, content, error);
    });
    LogCapture log;
    ASSERT_TRUE(files.WriteAll("save", "1"));
    // The failure arrives from another thread at an unknown moment, so the queue is polled. The
    // deadline turns a lost failure into a failed check instead of a test that hangs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (queue->Pending() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(queue->Pending(), 1u);
    // The failure has been queued but must not be logged yet; that happens when this thread runs
    // the queue.
    EXPECT_EQ(log.Count(LogType::Error), 0) << log.Dump();
    queue->RunPending();
    EXPECT_EQ(log.CountContaining("Data file not written: Could not write file"), 1) << log.Dump();
    EXPECT_EQ(files.ReadAll("save"), std::optional<std::string>("1"));
    // The failed content still counts as waiting, which is why it can be read although the disk
    // never got it.
    EXPECT_EQ(files.PendingWrites(), 1u);

    ASSERT_TRUE(files.WriteAll("save", "2"));
    // The second failure is reported by the return value, even though the log stays at one error.
    EXPECT_FALSE(files.WaitForWrites());
    EXPECT_EQ(log.Count(LogType::Error), 1) << "the same reason again: " << log.Dump();
    EXPECT_TRUE(FileNames(dir.Path()).empty());

    // Appends to the "2" that never reached the disk, so the third write carries "23\n" whole.
    ASSERT_TRUE(files.AppendLine("save", "3"));
    EXPECT_TRUE(files.WaitForWrites());
    EXPECT_EQ(ReadBytes(dir.Path() / "save"), "23\n");
    // The recovery is logged by the time WaitForWrites returns; the queue is not run by hand here.
    EXPECT_TRUE(log.Contains("Data files written again")) << log.Dump();
    EXPECT_EQ(files.PendingWrites(), 0u);
}

WORLD_TEST(DataFiles, TheGameThreadNeverSyncsAndTheWorldsEndWaitsForTheLastWrite) {
    engine::DataFiles& files = World().GetDataFiles();
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(files.WriteAll("state", std::to_string(i)));
        ASSERT_TRUE(files.AppendLine("log", std::to_string(i)));
        // Steps a frame after each pair of changes, so any sync done by the frame itself would be
        // counted too.
        StepFrames(1);
    }
    EXPECT_EQ(engine::FileSyncsOnWorldThread(), 0);
    // Ending the world has to wait for the writer, so the next line can read the disk directly
    // without WaitForWrites.
    RestartWorld();
    EXPECT_EQ(ReadBytes(DataDir() / "state"), "19");
    // Asks the new world for its data files, because the reference taken at the start belongs to
    // the world that has ended.
    EXPECT_EQ(World().GetDataFiles().ReadLines("log")->size(), 20u);
}

TEST(DataFiles, TruncateEmptiesOrCreates) {
    TempFolder dir;
    DataFiles files(dir.Path());
    // Truncating a missing file creates it empty, so it exists and has no lines, unlike a file
    // that was never made.
    ASSERT_TRUE(files.Truncate("new"));
    EXPECT_TRUE(files.Exists("new"));
    EXPECT_EQ(files.ReadAll("new"), std::optional<std::string>(""));
    EXPECT_EQ(files.ReadLines("new"), std::optional<std::vector<std::string>>(std::vector<std::string>{}));

    ASSERT_TRUE(files.AppendLine("old", "x"));
    // The line "x" may still be waiting for the writer, and the truncation has to win over it
    // either way.
    ASSERT_TRUE(files.Truncate("old"));
    EXPECT_EQ(files.ReadAll("old"), std::optional<std::string>(""));
    ASSERT_TRUE(files.AppendLine("old", "y"));
    EXPECT_EQ(files.ReadLines("old"), std::optional<std::vector<std::string>>(std::vector<std::string>{"y"}));
}

TEST(DataFiles, DeleteRemovesAndIsQuietForAMissingFile) {
    TempFolder dir;
    DataFiles files(dir.Path());
    ASSERT_TRUE(files.AppendLine("x", "1"));
    LogCapture log;
    EXPECT_TRUE(files.Delete("x"));
    EXPECT_FALSE(files.Exists("x"));
    // Deleting again succeeds: the result asked for, no such file, already holds, so callers need
    // no check with Exists first.
    EXPECT_TRUE(files.Delete("x"));
    EXPECT_EQ(log.Count(LogType::Error), 0) << log.Dump();
}

TEST(DataFiles, AFolderIsNotAFile) {
    TempFolder dir;
    DataFiles files(dir.Path());
    fs::create_directories(dir.Path() / "sub");
    EXPECT_FALSE(files.Exists("sub"));
    LogCapture log;
    EXPECT_EQ(files.ReadAll("sub"), std::nullopt);
    EXPECT_FALSE(files.AppendLine("sub", "x"));
    // At least one error for each of the two failed calls; the lower bound leaves room for a call
    // that logs more than once.
    EXPECT_GE(log.Count(LogType::Error), 2) << log.Dump();
    EXPECT_TRUE(fs::is_directory(dir.Path() / "sub"));
}

WORLD_TEST(DataFiles, CurrentIsTheFolderOfTheWorld) {
    // Compares addresses, so Current must return the world's own object.
    ASSERT_EQ(DataFiles::Current(), &World().GetDataFiles());
    EXPECT_EQ(DataFiles::Current()->Root(), DataDir());
}

TEST(FileUtil, WriteFileAtomicallyReportsFailureAndLeavesNothing) {
    TempFolder dir;
    LogCapture log;
    // The missing parent folder is not created here, unlike the root of a DataFiles. With no error
    // argument passed, the failure goes to the log.
    EXPECT_FALSE(engine::WriteFileAtomically(dir.Path() / "missing-folder" / "f", "x"));
    EXPECT_TRUE(log.Contains(LogType::Error, "missing-folder")) << log.Dump();
    EXPECT_TRUE(FileNames(dir.Path()).empty());

    // A folder in the target's place: the rename fails and the temporary file is removed.
    fs::create_directories(dir.Path() / "target" / "inside");
    // A file cannot be renamed over a folder, so this fails at the last step, after the temporary
    // file has been written.
    EXPECT_FALSE(engine::WriteFileAtomically(dir.Path() / "target", "x"));
    EXPECT_EQ(FileNames(dir.Path()), std::vector<std::string>{"target"});
}

TEST(FileUtil, WriteThenRead) {
    TempFolder dir;
    // The length is given because the text contains a zero byte: 6 letters, the zero, 0xff and the
    // newline make 9 bytes. Without it only "binary" would be compared.
    const std::string bytes("binary\0\xff\n", 9);
    ASSERT_TRUE(engine::WriteFileAtomically(dir.Path() / "f", bytes));
    EXPECT_EQ(engine::ReadFile(dir.Path() / "f"), std::optional<std::string>(bytes));
    EXPECT_EQ(engine::ReadFile(dir.Path() / "nothing"), std::nullopt);
    // The path of a folder gives no value, just as a missing file does.
    EXPECT_EQ(engine::ReadFile(dir.Path()), std::nullopt);
}

// Lines appended while the writer is stuck share what waits before them: a long run of them reads
// whole, reaches the disk in order and goes away without trouble.
TEST(DataFiles, ManyLinesAppendedWhileTheWriterIsStuckAllReachTheDiskInOrder) {
    TempFolder dir;
    HeldDisk disk;
    DataFiles files(dir.Path(), {}, disk.Write());
    ASSERT_TRUE(files.WriteAll("batch", "head\n"));
    // Waits until the writer has taken "head\n", so all the lines below pile up behind that write.
    ASSERT_TRUE(disk.AwaitWrites(1));
    constexpr int kLines = 50000;
    std::string expected = "head\n";
    for (int i = 0; i < kLines; ++i) {
        ASSERT_TRUE(files.AppendLine("batch", std::to_string(i)));
        expected += std::to_string(i) + "\n";
    }
    // Read while the disk is still closed, so the text has to be put together from the waiting
    // content, in order and with no line lost.
    EXPECT_EQ(files.ReadAll("batch"), std::optional<std::string>(expected));
    disk.Open();
    ASSERT_TRUE(files.WaitForWrites());
    EXPECT_EQ(ReadBytes(dir.Path() / "batch"), expected);
    // Nothing is waiting any more, so this line has to join what is on disk and not some
    // remembered content.
    ASSERT_TRUE(files.AppendLine("batch", "tail"));
    ASSERT_TRUE(files.WaitForWrites());
    EXPECT_EQ(ReadBytes(dir.Path() / "batch"), expected + "tail\n");
}

// Appended lines go to the disk through the writer; until then reads see them after what the file held.
TEST(DataFiles, AppendedLinesJoinTheFileOnTheWriter) {
    TempFolder dir;
    // Written before files exists, so the appends have to respect content that this object never
    // handled.
    WriteBytes(dir.Path() / "batch", "old\n");
    DataFiles files(dir.Path());
    ASSERT_TRUE(files.AppendLine("batch", "a"));
    ASSERT_TRUE(files.AppendLine("batch", "b"));
    EXPECT_EQ(files.ReadAll("batch"), std::optional<std::string>("old\na\nb\n"));
    ASSERT_TRUE(files.WaitForWrites());
    EXPECT_EQ(ReadBytes(dir.Path() / "batch"), "old\na\nb\n");
    ASSERT_TRUE(files.AppendLine("batch", "c"));
    // Whether "c" has reached the disk by now is open. In both cases the truncation drops it
    // together with the older lines, and only "d" is left.
    ASSERT_TRUE(files.Truncate("batch"));
    ASSERT_TRUE(files.AppendLine("batch", "d"));
    ASSERT_TRUE(files.WaitForWrites());
    EXPECT_EQ(ReadBytes(dir.Path() / "batch"), "d\n");
    EXPECT_EQ(files.ReadLines("batch"), (std::optional<std::vector<std::string>>({"d"})));
}
