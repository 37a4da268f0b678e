// The server's own thread: requests that wait together commit as one group with one sync, each
// request stays atomic inside its group, and the thread serves what waits before it ends.
#include "tests/platform/backend/BackendTestSupport.h"

#include "platform/backend/server/SqliteSyncCounter.h"
#include "platform/engine/Log.h"

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

namespace torvex::test {
namespace {

using platform::backend::BackendError;
using platform::backend::BackendErrorCode;
using platform::backend::BackendResult;
using platform::backend::LocalBackend;
using platform::backend::SqliteSyncCounter;

// Counts finished requests, and waits for them.
class Finished {
public:
    // The returned function keeps a pointer to this object, so a Finished must outlive every
    // request it was handed to. The bool picks the counter: true adds to m_committed, false to
    // m_lost, whether the loss came from a refused submission or a failed group.
    std::function<void(bool)> Callback() {
        return [this](bool committed) {
            {
                const std::lock_guard lock(m_mutex);
                ++(committed ? m_committed : m_lost);
            }
            m_changed.notify_all();
        };
    }
    // Waits for answers of either kind, so refused requests count towards the number too. The
    // condition is tested under the lock before sleeping, so answers that arrived earlier are not
    // missed. There is no timeout: a callback that is never called hangs the test.
    void WaitFor(int count) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_committed + m_lost >= count; });
    }
    int Committed() {
        const std::lock_guard lock(m_mutex);
        return m_committed;
    }
    int Lost() {
        const std::lock_guard lock(m_mutex);
        return m_lost;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_committed = 0;
    int m_lost = 0;
};

platform::backend::UpdateUserDataRequest Write(const std::string& key, const std::string& value) {
    platform::backend::UpdateUserDataRequest r;
    r.Data = {{key, value}};
    return r;
}

// The empty request asks for the ticket owner's own data with no key filter. Value() is taken
// without a check, so the ticket must be valid.
bool Has(TestBackend& server, const std::string& ticket, const std::string& key) {
    return server->GetUserData(ticket, {}).Value().Data.count(key) > 0;
}

// The flag must be set, because UserVirtualCurrency is dereferenced and is an optional part of the
// answer.
int32_t SoftCurrency(TestBackend& server, const std::string& ticket) {
    platform::backend::PlayerCombinedInfoRequest r;
    r.GetUserVirtualCurrency = true;
    return server->GetPlayerCombinedInfo(ticket, r).Value().UserVirtualCurrency->at("SC");
}

TEST(BackendServerThread, RequestsThatWaitTogetherCommitWithOneSync) {
    TestBackend server("backend.db");
    std::vector<std::string> tickets;
    for (int i = 0; i < 8; ++i) tickets.push_back(server.Login("TX-group-" + std::to_string(i)).SessionTicket);

    // Called one by one, every write is its own commit.
    int64_t before = SqliteSyncCounter::TotalSyncs();
    for (const auto& ticket : tickets) ASSERT_TRUE(server->UpdateUserData(ticket, Write("Direct", "1")).Ok());
    // A lower bound, since a write may bring further syncs, such as a checkpoint's, on top of the
    // one its commit needs.
    EXPECT_GE(SqliteSyncCounter::TotalSyncs() - before, 8);

    Finished finished;
    std::thread::id serverThread;
    {
        // The gate holds the server's thread for this scope, so all eight requests are waiting
        // before the first is served. Leaving the scope lets the thread go. Without the gate the
        // first request could commit alone and the exact count below would vary.
        const ServerGate gate(*server);
        serverThread = gate.ServerThread();
        // Read while the thread is held, so syncs of the logins and the direct writes stay out of
        // the difference.
        before = SqliteSyncCounter::TotalSyncs();
        for (const auto& ticket : tickets) {
            SubmitTo(*server, [ticket](LocalBackend& s) { return s.UpdateUserData(ticket, Write("Grouped", "1")).Ok(); },
                     finished.Callback());
        }
    }
    finished.WaitFor(8);
    // Reading the counters only makes sense after WaitFor, since the callbacks run as the server
    // gets to the requests.
    EXPECT_EQ(finished.Committed(), 8);
    EXPECT_EQ(SqliteSyncCounter::TotalSyncs() - before, 1) << "one group, one sync";
    EXPECT_NE(serverThread, std::this_thread::get_id());
    EXPECT_GE(SqliteSyncCounter::SyncsOn(serverThread), 1);
    for (const auto& ticket : tickets) EXPECT_TRUE(Has(server, ticket, "Grouped"));
}

TEST(BackendServerThread, ARefusedRequestInAGroupChangesNothingOfTheOthers) {
    TestBackend server;
    const std::string a = server.Login("TX-a").SessionTicket;
    const std::string b = server.Login("TX-b").SessionTicket;
    // The balance before the group is the reference for the failed transaction: had its half been
    // kept, the final value would be coins + 100.
    const int32_t coins = SoftCurrency(server, a);
    Finished finished;
    {
        const ServerGate gate(*server);
        SubmitTo(*server, [a](LocalBackend& s) { return s.UpdateUserData(a, Write("Kept", "1")).Ok(); }, finished.Callback());
        // An error answer after a write of its own: the write goes with it.
        SubmitTo(
            *server,
            [b](LocalBackend& s) {
                // The write itself succeeds and its result is dropped on purpose; it is the false
                // returned afterwards that makes the server undo it.
                s.UpdateUserData(b, Write("Undone", "1"));
                return false;
            },
            finished.Callback());
        // A transaction that fails halfway rolls back its half.
        SubmitTo(
            *server,
            [a](LocalBackend& s) {
                return s.RunAccountTransaction(a, "Spend", "", [](platform::backend::AccountTransaction& t) -> BackendResult<nlohmann::json> {
                    // The credit has to succeed first, so that there is something to roll back
                    // when the next line answers with an error.
                    if (auto r = t.AddVirtualCurrency("SC", 100); !r) return r.Error();
                    return BackendError(BackendErrorCode::InvalidParams, "refused halfway");
                }).Ok();
            },
            finished.Callback());
        SubmitTo(*server, [b](LocalBackend& s) { return s.UpdateUserData(b, Write("AlsoKept", "1")).Ok(); },
                 finished.Callback());
    }
    finished.WaitFor(4);
    // The callback's bool tells whether the group was committed, not whether the request
    // succeeded. Two of the four requests fail here, yet all four are reported as committed, so a
    // caller must carry its own result out of the request.
    EXPECT_EQ(finished.Lost(), 0) << "the group itself committed";
    EXPECT_TRUE(Has(server, a, "Kept"));
    EXPECT_FALSE(Has(server, b, "Undone"));
    EXPECT_TRUE(Has(server, b, "AlsoKept"));
    EXPECT_EQ(SoftCurrency(server, a), coins);
}

TEST(BackendServerThread, TheLastOwnerLettingGoServesWhatWaitsThenJoins) {
    TestBackend server("backend.db");
    const std::string ticket = server.Login("TX-shutdown").SessionTicket;
    Finished finished;
    {
        const ServerGate gate(*server);
        for (int i = 0; i < 5; ++i) {
            SubmitTo(*server, [ticket, i](LocalBackend& s) { return s.UpdateUserData(ticket, Write("K" + std::to_string(i), "v")).Ok(); },
                     finished.Callback());
        }
    }
    // The gate is already gone at this point. If it still held the thread, the join could not
    // finish.
    server.Reopen();  // the old server's thread is joined before this returns
    // No WaitFor is needed: with the old thread joined, no callback can still be on its way, and a
    // count below 5 would mean that waiting requests were dropped.
    EXPECT_EQ(finished.Committed(), 5);
    // The test logs in again instead of using the old ticket. The same login id leads to the same
    // account, so finding five keys, K0 to K4, shows the writes outlived the first server.
    const auto data = server->GetUserData(server.Login("TX-shutdown").SessionTicket, {}).Value().Data;
    EXPECT_EQ(data.size(), 5u);
}

TEST(BackendServerThread, AFullQueueRefusesNewRequestsLoggedOnce) {
    TestBackend server;
    engine::LogCapture logs;
    Finished finished;
    const int queued = static_cast<int>(LocalBackend::kMaxWaitingRequests);
    {
        const ServerGate gate(*server);
        // With the thread held, the first kMaxWaitingRequests submissions fill the queue and the
        // last three find it full. No client id is passed, so the bound under test is that of the
        // whole queue.
        for (int i = 0; i < queued + 3; ++i) SubmitTo(*server, [](LocalBackend&) { return true; }, finished.Callback());
        // Checked before the gate opens: the three refusals were answered while nothing could be
        // served. They share one error line in the log, so a full queue does not flood it.
        EXPECT_EQ(finished.Lost(), 3) << "refused at once, not served";
        EXPECT_EQ(logs.Count(engine::LogType::Error), 1) << logs.Dump();
    }
    finished.WaitFor(queued + 3);
    EXPECT_EQ(finished.Committed(), queued);
}

TEST(BackendServerThread, ClientsTakeTurnsAndAFullShareRefusesOnlyItsOwner) {
    TestBackend server;
    engine::LogCapture logs;
    const uint64_t flooder = server->AssignClientId();
    const uint64_t other = server->AssignClientId();
    const int share = static_cast<int>(LocalBackend::kMaxWaitingPerClient);
    std::mutex orderMutex;
    std::vector<std::string> order;  // guarded by orderMutex
    // Builds a request that notes its name when served. The name is copied because the parameter
    // is gone once record returns, while order and orderMutex are taken by reference and must
    // outlive the requests; the two waits below see to that.
    auto record = [&](std::string name) {
        return [&, name](LocalBackend&) {
            const std::lock_guard lock(orderMutex);
            order.push_back(name);
            return true;
        };
    };
    Finished flooded;
    Finished others;
    {
        const ServerGate gate(*server);
        for (int i = 0; i < share + 3; ++i) SubmitTo(*server, record("f" + std::to_string(i)), flooded.Callback(), flooder);
        EXPECT_EQ(flooded.Lost(), 3) << "refused at once, not served";
        EXPECT_EQ(logs.CountContaining("refused"), 1) << logs.Dump();
        // The flooder's share is full by now, but another client still gets in, and so does the
        // request without a client id.
        SubmitTo(*server, record("o0"), others.Callback(), other);
        SubmitTo(*server, record("o1"), others.Callback(), other);
        SubmitTo(*server, record("tool"), others.Callback());
        EXPECT_EQ(others.Lost(), 0);
    }
    flooded.WaitFor(share + 3);
    others.WaitFor(3);
    EXPECT_EQ(flooded.Committed(), share);
    EXPECT_EQ(others.Committed(), 3);
    const std::lock_guard lock(orderMutex);
    ASSERT_GE(order.size(), 6u);
    // Traced by turns: the first round takes f0, o0 and tool, the second f1 and o1 because tool's
    // line is empty, and the third f2 because only the flooder has requests left. The flooder
    // submitted first, yet o0 waits for a single request of his.
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 6),
              (std::vector<std::string>{"f0", "o0", "tool", "f1", "o1", "f2"}))
        << "one of each client in turn, each client's own in order";
}

// One client submitting as fast as it can never delays another beyond a few group commits.
TEST(BackendServerThread, AFloodingClientDoesNotHoldAnotherBack) {
    TestBackend server("backend.db");
    const std::string floodTicket = server.Login("TX-flood").SessionTicket;
    const std::string playerTicket = server.Login("TX-player").SessionTicket;
    const uint64_t flooder = server->AssignClientId();
    const uint64_t player = server->AssignClientId();

    std::atomic<bool> flooding = true;
    // Flood requests may still be served after the test's locals are gone.
    const auto floodRefused = std::make_shared<std::atomic<int>>(0);
    std::thread flood([&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
        for (int i = 0; std::chrono::steady_clock::now() < end; ++i) {
            SubmitTo(
                *server,
                [floodTicket, i](LocalBackend& s) { return s.UpdateUserData(floodTicket, Write("Flood", std::to_string(i))).Ok(); },
                [floodRefused](bool committed) {
                    if (!committed) ++*floodRefused;
                },
                flooder);
        }
        flooding = false;
    });

    int writes = 0;
    int failed = 0;
    int64_t mostSyncsWaited = 0;
    // Each round submits one write and blocks until it is answered, so the player has at most one
    // request waiting while the flooder keeps his share full.
    while (flooding) {
        std::promise<bool> answered;
        // Set on the server's thread and read here after get(), which orders the two. It stays
        // false if the request is refused and never runs.
        std::atomic<bool> served = false;
        const int64_t before = SqliteSyncCounter::TotalSyncs();
        SubmitTo(
            *server,
            [&](LocalBackend& s) { return served = s.UpdateUserData(playerTicket, Write("Score", std::to_string(writes))).Ok(); },
            [&answered](bool committed) { answered.set_value(committed); }, player);
        const bool committed = answered.get_future().get();
        // Delay is measured in syncs rather than milliseconds, so a slow disk does not change the
        // result.
        mostSyncsWaited = std::max(mostSyncsWaited, SqliteSyncCounter::TotalSyncs() - before);
        if (!committed || !served) ++failed;
        ++writes;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    flood.join();
    EXPECT_GT(writes, 0);
    EXPECT_EQ(failed, 0) << "of " << writes << " writes";
    // Proves that the flood really reached its limit. Without a refusal, the short waits could
    // just mean that the server was idle.
    EXPECT_GT(floodRefused->load(), 0) << "the flooder's share is bounded";
    // The group being committed, the one it joins, and a checkpoint's syncs on the way.
    EXPECT_LE(mostSyncsWaited, 5);
}

}  // namespace
}  // namespace torvex::test
