#include "tests/support/TestFiles.h"
#include "tests/support/WorldFixture.h"
#include "platform/engine/DataFiles.h"
#include "platform/engine/FileUtil.h"
#include "platform/engine/Log.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using engine::DataFiles;
using engine::LogCapture;
using engine::LogType;

using torvex::test::FileNames;
using torvex::test::ReadBytes;
using torvex::test::TempFolder;
using torvex::test::WriteBytes;

namespace {

// Every entry below `folder` with the content of files: compares before and after.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string key = fs::relative(entry.path(), folder).string();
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
    DataFiles files(root);
    EXPECT_TRUE(fs::is_directory(root));
    EXPECT_EQ(files.Root(), root);
    EXPECT_EQ(files.PathOf("x.dat"), root / "x.dat");
}

TEST(DataFiles, AnInvalidNameTouchesNothing) {
    TempFolder dir;
    const fs::path root = dir.Path() / "data";
    DataFiles files(root);
    WriteBytes(dir.Path() / "x", "outside");
    WriteBytes(root / "inside", "inside");
    fs::create_directories(root / "a");
    WriteBytes(root / "a" / "b", "nested");
    const auto before = Snapshot(dir.Path());

    const std::vector<std::string> names = {"../x", "a/b", "", "..", ".", "/tmp/x", (dir.Path() / "x").string(),
                                            "../data/inside", std::string(129, 'z')};
    for (const auto& name : names) {
        SCOPED_TRACE("name \"" + name + "\"");
        LogCapture log;
        EXPECT_FALSE(files.Exists(name));
        EXPECT_FALSE(files.AppendLine(name, "line"));
        EXPECT_FALSE(files.ReadLines(name).has_value());
        EXPECT_FALSE(files.ReadAll(name).has_value());
        EXPECT_FALSE(files.WriteAll(name, "text"));
        EXPECT_FALSE(files.Truncate(name));
        EXPECT_FALSE(files.Delete(name));
        EXPECT_TRUE(files.PathOf(name).empty());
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
    ASSERT_TRUE(files.AppendLine("log.dat", ""));
    ASSERT_TRUE(files.AppendLine("log.dat", "third"));
    EXPECT_EQ(files.ReadAll("log.dat"), std::optional<std::string>("{\"a\":1}\n\nthird\n"));
    EXPECT_EQ(files.ReadLines("log.dat"), (std::optional<std::vector<std::string>>({R"({"a":1})", "", "third"})));
}

TEST(DataFiles, ReadLinesEdgeCases) {
    TempFolder dir;
    DataFiles files(dir.Path());
    EXPECT_EQ(files.ReadLines("missing"), std::nullopt);
    EXPECT_EQ(files.ReadAll("missing"), std::nullopt);

    using Lines = std::vector<std::string>;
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
    EXPECT_EQ(FileNames(dir.Path()), (std::vector<std::string>{"empty", "state.json"}));
}

TEST(DataFiles, TruncateEmptiesOrCreates) {
    TempFolder dir;
    DataFiles files(dir.Path());
    ASSERT_TRUE(files.Truncate("new"));
    EXPECT_TRUE(files.Exists("new"));
    EXPECT_EQ(files.ReadAll("new"), std::optional<std::string>(""));
    EXPECT_EQ(files.ReadLines("new"), std::optional<std::vector<std::string>>(std::vector<std::string>{}));

    ASSERT_TRUE(files.AppendLine("old", "x"));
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
    EXPECT_GE(log.Count(LogType::Error), 2) << log.Dump();
    EXPECT_TRUE(fs::is_directory(dir.Path() / "sub"));
}

WORLD_TEST(DataFiles, CurrentIsTheFolderOfTheWorld) {
    ASSERT_EQ(DataFiles::Current(), &World().GetDataFiles());
    EXPECT_EQ(DataFiles::Current()->Root(), DataDir());
}

TEST(FileUtil, WriteFileAtomicallyReportsFailureAndLeavesNothing) {
    TempFolder dir;
    LogCapture log;
    EXPECT_FALSE(engine::WriteFileAtomically(dir.Path() / "missing-folder" / "f", "x"));
    EXPECT_TRUE(log.Contains(LogType::Error, "missing-folder")) << log.Dump();
    EXPECT_TRUE(FileNames(dir.Path()).empty());

    // A folder in the target's place: the rename fails and the temporary file is removed.
    fs::create_directories(dir.Path() / "target" / "inside");
    EXPECT_FALSE(engine::WriteFileAtomically(dir.Path() / "target", "x"));
    EXPECT_EQ(FileNames(dir.Path()), std::vector<std::string>{"target"});
}

TEST(FileUtil, WriteThenRead) {
    TempFolder dir;
    const std::string bytes("binary\0\xff\n", 9);
    ASSERT_TRUE(engine::WriteFileAtomically(dir.Path() / "f", bytes));
    EXPECT_EQ(engine::ReadFile(dir.Path() / "f"), std::optional<std::string>(bytes));
    EXPECT_EQ(engine::ReadFile(dir.Path() / "nothing"), std::nullopt);
    EXPECT_EQ(engine::ReadFile(dir.Path()), std::nullopt);
}
