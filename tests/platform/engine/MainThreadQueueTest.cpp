/*
 * Checks a queue that takes functions from several threads and runs them on the thread that calls
 * RunPending. Post only stores an item; RunPending runs the items that were waiting when it was
 * called, in posting order, and returns how many it ran. Items posted meanwhile stay for a later
 * call, whether they come from an item or from another thread. The remaining tests cover throwing
 * items, nested calls, release of captures and a queue that goes away before its posters.
 */
#include "platform/engine/Log.h"
#include "platform/engine/MainThreadQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using engine::LogCapture;
using engine::LogType;
using engine::MainThreadQueue;

TEST(MainThreadQueue, ItemsFromAnotherThreadRunOnTheCallerInOrder) {
    MainThreadQueue queue;
    std::vector<int> order;
    std::vector<std::thread::id> ranOn;
    std::thread poster([&] {
        for (int i = 0; i < 100; ++i) {
            queue.Post([&order, &ranOn, i] {
                order.push_back(i);
                ranOn.push_back(std::this_thread::get_id());
            });
        }
    });
    // With the poster finished, the count below is exact, and the two vectors can be read here
    // without a lock.
    poster.join();
    EXPECT_EQ(queue.Pending(), 100u);
    EXPECT_TRUE(order.empty());  // nothing runs before RunPending

    EXPECT_EQ(queue.RunPending(), 100u);
    EXPECT_EQ(queue.Pending(), 0u);
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[static_cast<size_t>(i)], i);
    for (const auto& id : ranOn) EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_EQ(queue.RunPending(), 0u);
}

TEST(MainThreadQueue, ManyPostersWhileTheMainThreadRuns) {
    auto queue = std::make_shared<MainThreadQueue>();
    constexpr int kThreads = 4;
    constexpr int kPerThread = 2000;
    std::vector<std::vector<int>> seen(kThreads);  // touched only on this thread, by the items
    std::atomic<int> done{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        // Each poster holds only a weak pointer and locks it for one Post at a time, so it does
        // not keep the queue alive between posts.
        posters.emplace_back([weak = std::weak_ptr<MainThreadQueue>(queue), &seen, &done, t] {
            for (int i = 0; i < kPerThread; ++i) {
                if (auto q = weak.lock()) q->Post([&seen, t, i] { seen[static_cast<size_t>(t)].push_back(i); });
            }
            ++done;
        });
    }
    size_t ran = 0;
    while (done.load() < kThreads) ran += queue->RunPending();
    for (auto& p : posters) p.join();
    // A poster may add its last items after the loop's final RunPending has taken its batch. Once
    // the threads are joined nothing more can arrive, so this call empties the queue.
    ran += queue->RunPending();
    EXPECT_EQ(ran, static_cast<size_t>(kThreads * kPerThread));
    for (const auto& list : seen) {
        ASSERT_EQ(list.size(), static_cast<size_t>(kPerThread));
        for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(list[static_cast<size_t>(i)], i);  // each thread's order kept
    }
}

TEST(MainThreadQueue, ItemsPostedWhileRunningWaitForTheNextCall) {
    MainThreadQueue queue;
    std::vector<std::string> log;
    queue.Post([&] {
        log.push_back("first");
        queue.Post([&] { log.push_back("posted by first"); });
    });
    queue.Post([&] { log.push_back("second"); });

    EXPECT_EQ(queue.RunPending(), 2u);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(queue.Pending(), 1u);
    EXPECT_EQ(queue.RunPending(), 1u);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "posted by first"}));
}

TEST(MainThreadQueue, ItemsPostedByAnotherThreadDuringRunWait) {
    MainThreadQueue queue;
    int late = 0;
    queue.Post([&] {
        // The join inside the item makes sure the other thread posts while RunPending is still
        // running. If the queue held its lock while running items, this would deadlock.
        std::thread([&] { queue.Post([&] { ++late; }); }).join();
    });
    EXPECT_EQ(queue.RunPending(), 1u);
    EXPECT_EQ(late, 0);
    EXPECT_EQ(queue.RunPending(), 1u);
    EXPECT_EQ(late, 1);
}

TEST(MainThreadQueue, AThrowingItemIsLoggedAndTheOthersRun) {
    MainThreadQueue queue;
    std::vector<int> ran;
    queue.Post([&] { ran.push_back(1); });
    queue.Post([] { throw std::runtime_error("socket answer broke"); });
    queue.Post([&] { ran.push_back(3); });
    // Not a std::exception, so there is no what() text to log, and a handler for that type alone
    // would let it through.
    queue.Post([] { throw 42; });
    queue.Post([&] { ran.push_back(5); });

    LogCapture log;
    // Items that threw count as run.
    EXPECT_EQ(queue.RunPending(), 5u);
    EXPECT_EQ(ran, (std::vector<int>{1, 3, 5}));
    EXPECT_TRUE(log.Contains(LogType::Exception, "socket answer broke")) << log.Dump();
    EXPECT_EQ(log.Count(LogType::Error), 1) << log.Dump();
    EXPECT_EQ(queue.Pending(), 0u);
}

TEST(MainThreadQueue, ANestedRunPendingRunsOnlyNewItems) {
    MainThreadQueue queue;
    std::vector<int> ran;
    queue.Post([&] {
        ran.push_back(1);
        queue.Post([&] { ran.push_back(3); });
        // The outer call has already taken the item that pushes 2, so the nested call finds only
        // the one that pushes 3. The outer count stays at 2 and the order becomes 1, 3, 2.
        EXPECT_EQ(queue.RunPending(), 1u);
    });
    queue.Post([&] { ran.push_back(2); });
    EXPECT_EQ(queue.RunPending(), 2u);
    EXPECT_EQ(ran, (std::vector<int>{1, 3, 2}));
}

TEST(MainThreadQueue, EmptyFunctionsAreIgnoredAndCapturesAreReleased) {
    MainThreadQueue queue;
    queue.Post(nullptr);
    EXPECT_EQ(queue.Pending(), 0u);

    auto token = std::make_shared<int>(1);
    queue.Post([token] {});
    // One owner is the local variable, the other the capture inside the queued function.
    EXPECT_EQ(token.use_count(), 2);
    queue.RunPending();
    // Running an item also destroys its function, so captured objects do not live on in the queue.
    EXPECT_EQ(token.use_count(), 1);
}

TEST(MainThreadQueue, AWeakHolderStopsPostingOnceTheQueueIsGone) {
    auto queue = std::make_shared<MainThreadQueue>();
    std::weak_ptr<MainThreadQueue> weak = queue;
    // This was the only strong pointer, so the queue is destroyed here and lock() below gives
    // null.
    queue.reset();
    bool posted = false;
    std::thread([&] {
        if (auto q = weak.lock()) {
            q->Post([] {});
            posted = true;
        }
    }).join();
    EXPECT_FALSE(posted);
}
