/*
 * Checks that what the backend stores outlives the process that wrote it, and that opening a
 * database neither damages foreign files nor loses current records. The tests use a named database
 * file where they need to close and reopen the server or reach the same data through a second
 * connection. The strongest case forks a child that commits several writes and kills itself, after
 * which the parent reads them all back. The last test instead runs many threads against one server
 * and counts that no increment is lost.
 */
#include "tests/platform/backend/BackendTestSupport.h"

#include "platform/backend/server/SqliteDatabase.h"
#include "platform/engine/FileUtil.h"
#include "platform/engine/Log.h"

#include <csignal>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace torvex::test {
namespace {

using platform::backend::AccountTransaction;
using platform::backend::BackendResult;
using platform::backend::SqliteStatement;
using Json = nlohmann::json;

platform::backend::PlayerCombinedInfoRequest CurrencyAndStatistics() {
    platform::backend::PlayerCombinedInfoRequest r;
    // Account info is needed too, since the reader checks the display name as well as the balances
    // and counters.
    r.GetUserVirtualCurrency = r.GetPlayerStatistics = r.GetUserAccountInfo = true;
    return r;
}

// Returns -1 for a statistic that is not listed, so a missing one cannot pass for a zero. The list
// is dereferenced unchecked: the request must have asked for statistics.
int32_t Statistic(const platform::backend::PlayerCombinedInfo& info, const std::string& name) {
    for (const auto& s : *info.PlayerStatistics) {
        if (s.StatisticName == name) return s.Value;
    }
    return -1;
}

// The writer: a second connection to the file in another process, killed right after its commits.
[[noreturn]] void WriteAndDie(const platform::backend::LocalBackendOptions& options) {
    auto opened = platform::backend::LocalBackend::Open(options);
    // Each failure has its own exit code, which the parent prints. _exit skips the exit handlers
    // and static destructors the child inherited from the test process.
    if (!opened) _exit(2);
    platform::backend::LocalBackend& server = *opened.Value();
    auto login = server.LoginWithDeviceId(DeviceLogin("TX-durable"));
    if (!login) _exit(3);
    const std::string ticket = login.Value().SessionTicket;
    platform::backend::UpdateUserDataRequest data;
    data.Data = {{"ProfileData", "{\"Wins\":3}"}};
    data.Permission = platform::backend::UserDataPermission::Public;
    platform::backend::LinkDeviceRequest link;
    link.DeviceId = "TX-durable-new";
    // Linking a second device lets the parent log in through it later, which works only if the
    // link itself was stored.
    link.ForceLink = true;
    // The chain stops at the first failure, so the kill below is reached only when all four writes
    // have reported success.
    const bool ok =
        server.UpdateUserData(ticket, data).Ok() && server.UpdateDisplayName(ticket, {"Durable", {}}).Ok() &&
        server.LinkDevice(ticket, link).Ok() &&
        server.RunAccountTransaction(ticket, "Spend", "spend-1", [](AccountTransaction& t) -> BackendResult<Json> {
            // A new account holds 1000 SC, so the reader expects 1000 - 250 = 750.
            if (auto r = t.SubtractVirtualCurrency("SC", 250); !r) return r.Error();
            if (auto r = t.AddToStatistic("Kill", 7); !r) return r.Error();
            return Json::object();
        }).Ok();
    if (!ok) _exit(4);
    std::raise(SIGKILL);  // no clean shutdown: connections stay open, nothing is flushed on exit
    _exit(5);
}

TEST(BackendDurability, EveryCommittedWriteSurvivesAKilledWriter) {
    // A file name rather than memory, because the child has to open the same database from another
    // process.
    TestBackend reader("backend.db");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) WriteAndDie(reader.Options());
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Requires death by SIGKILL: a normal exit would mean that a write failed or that the
    // connections were not cut off as intended. The message shows the child's exit code, or -1 if
    // another signal ended it.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the writer stopped early with exit code " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);

    // Both the connection that was open all along and a fresh one see every write.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) reader.Reopen();
        // Account creation is off, so a lost link makes this login fail instead of quietly
        // producing a new, empty account.
        auto login = reader->LoginWithDeviceId(DeviceLogin("TX-durable-new", false));
        ASSERT_TRUE(login.Ok()) << "pass " << pass;
        const std::string ticket = login.Value().SessionTicket;
        auto info = reader->GetPlayerCombinedInfo(ticket, CurrencyAndStatistics());
        ASSERT_TRUE(info.Ok());
        EXPECT_EQ(info.Value().AccountInfo->Title->DisplayName, "Durable");
        EXPECT_EQ(info.Value().UserVirtualCurrency->at("SC"), 750);
        EXPECT_EQ(Statistic(info.Value(), "Kill"), 7);
        // Adding to Kill also feeds the weekly counter, so both hold 7 although the writer named
        // just one.
        EXPECT_EQ(Statistic(info.Value(), "KillWeekly"), 7);
        auto data = reader->GetUserData(ticket, {});
        EXPECT_EQ(data.Value().Data.at("ProfileData").Value, "{\"Wins\":3}");
        EXPECT_EQ(data.Value().Data.at("ProfileData").Permission, platform::backend::UserDataPermission::Public);
        // The stored request result survived too: the repeat is not applied again.
        auto repeat = reader->RunAccountTransaction(ticket, "Spend", "spend-1",
                                                    [](AccountTransaction&) -> BackendResult<Json> { return Json("ran again"); });
        // The request id matches the writer's, so the answer is the stored empty object; "ran
        // again" would mean that the body had been executed.
        EXPECT_EQ(repeat.Value(), Json::object());
    }
    platform::backend::SqliteDatabase raw(reader.DatabasePath());
    EXPECT_EQ(raw.JournalMode(), "wal");
}

TEST(BackendDurability, TheSameDeviceFindsItsAccountAfterARestart) {
    TestBackend server("backend.db");
    const auto first = server.Login("TX-restart");
    // Reopening replaces the server but keeps the file: the account is found again, while the
    // ticket issued before is refused.
    server.Reopen();
    const auto second = server.Login("TX-restart");
    EXPECT_FALSE(second.NewlyCreated);
    EXPECT_EQ(second.PlayerId, first.PlayerId);
    EXPECT_EQ(server->GetServerTime(first.SessionTicket).Error().Code, platform::backend::BackendErrorCode::NotAuthenticated)
        << "sessions end with the server";
}

// Two files that must be refused: one that is not a database, and one whose schema version, 99, is
// beyond what the server knows. Opening must fail before anything is written to either.
TEST(BackendDurability, FilesItCannotUseAreLeftUntouched) {
    TempFolder folder("torvex-backend");
    const auto garbagePath = folder.Path() / "garbage.db";
    const std::string garbage(4096, 'x');
    std::ofstream(garbagePath, std::ios::binary) << garbage;

    const auto newerPath = folder.Path() / "newer.db";
    {
        platform::backend::SqliteDatabase db(newerPath.string());
        db.ExecuteScript("CREATE TABLE schema_version (version INTEGER NOT NULL); INSERT INTO schema_version VALUES (99);");
    }

    for (const auto& path : {garbagePath, newerPath}) {
        // The contents are taken before the attempt and compared byte for byte after it.
        const auto before = engine::ReadFile(path);
        const engine::LogCapture logs;
        platform::backend::LocalBackendOptions options;
        options.DatabasePath = path.string();
        auto opened = platform::backend::LocalBackend::Open(options);
        ASSERT_FALSE(opened.Ok()) << path;
        EXPECT_EQ(opened.Error().Message, "The backend database cannot be opened");
        EXPECT_TRUE(logs.Contains(engine::LogType::Error, path.string())) << logs.Dump();
        EXPECT_EQ(engine::ReadFile(path), before) << path;
    }
}

TEST(BackendDurability, AnUpgradeDropsOnlyTheMissionRecordsKeyedByClientText) {
    TestBackend server("backend.db");
    server.Login("TX-upgraded");
    // Opens its own connection on each call and returns the claims followed by the ladders, each
    // sorted, so one list can be compared whatever order the rows were inserted in.
    const auto rows = [&] {
        platform::backend::SqliteDatabase db(server.DatabasePath());
        std::vector<std::string> out;
        SqliteStatement& claims = db.Prepare("SELECT claim FROM reward_claims ORDER BY claim");
        while (claims.Step()) out.push_back(claims.Text(0));
        claims.Reset();
        SqliteStatement& ladders = db.Prepare("SELECT mission FROM mission_ladders ORDER BY mission");
        while (ladders.Step()) out.push_back(ladders.Text(0));
        return out;
    };
    {
        // The records an older server kept, beside the ones kept now.
        platform::backend::SqliteDatabase db(server.DatabasePath());
        // Setting the version back to 2 is what makes the next open run the upgrade; without it
        // these rows would be taken as current. Of the five, 'Daily/dailyKills_1/19886' and
        // 'Chest/openChests' are the ones that must go.
        db.ExecuteScript(
            "INSERT INTO reward_claims VALUES (1, 'Daily/dailyKills_1/19886', 0), (1, 'Daily/DailyKillEnemies', 0),"
            " (1, 'MatchPaid/RequestUpdateMatchRewardSoftCurrency', 0);"
            "INSERT INTO mission_ladders VALUES (1, 'Chest/openChests', 2), (1, 'Main/OpenChests', 3);"
            "UPDATE schema_version SET version = 2;");
    }
    server.Reopen();
    EXPECT_EQ(rows(), (std::vector<std::string>{"Daily/DailyKillEnemies", "MatchPaid/RequestUpdateMatchRewardSoftCurrency",
                                                "Main/OpenChests"}));
}

TEST(BackendDurability, ConcurrentClientsLoseNoUpdate) {
    TestBackend server;
    // Creates the shared account up front, so the threads log in to an existing one instead of
    // racing to create it.
    server.Login("TX-shared");
    constexpr int kThreads = 8;
    constexpr int kRounds = 40;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value because the loop changes it while threads run.
        // Even numbers share one account and odd ones get their own, so writes to the same account
        // and to different ones overlap.
        threads.emplace_back([&, t] {
            auto login = server->LoginWithDeviceId(DeviceLogin(t % 2 == 0 ? "TX-shared" : "TX-own-" + std::to_string(t)));
            for (int i = 0; i < kRounds; ++i) {
                // The empty request id matters: a fixed one would turn repeats into replays of the
                // first stored result.
                auto r = server->RunAccountTransaction(login.Value().SessionTicket, "Earn", {},
                                                       [](AccountTransaction& a) -> BackendResult<Json> {
                                                           if (auto c = a.AddVirtualCurrency("SC", 1); !c) return c.Error();
                                                           if (auto k = a.AddToStatistic("Kill", 1); !k) return k.Error();
                                                           return Json::object();
                                                       });
                EXPECT_TRUE(r.Ok());
            }
        });
    }
    for (auto& thread : threads) thread.join();
    auto shared = server->GetPlayerCombinedInfo(server.Login("TX-shared").SessionTicket, CurrencyAndStatistics());
    // Four threads share the account with 40 rounds each, so it gains 160: 1160 SC and 160 kills.
    EXPECT_EQ(shared.Value().UserVirtualCurrency->at("SC"), 1000 + kThreads / 2 * kRounds);
    EXPECT_EQ(Statistic(shared.Value(), "Kill"), kThreads / 2 * kRounds);
}

}  // namespace
}  // namespace torvex::test
