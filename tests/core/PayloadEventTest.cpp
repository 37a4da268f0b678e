#include "core/PayloadEvent.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/EventManager.h"
#include "core/PooledEvent.h"
#include "tests/support/MessageChecks.h"
#include "tests/support/WorldFixture.h"

namespace {

struct Record {
    std::vector<int> values;
};

// One parameter of each kind a message takes: a view kept as a string, a string and a record by
// reference, a shared instance by value, a plain number.
class Sample : public PayloadEvent<Sample, std::string_view, const std::string&, std::shared_ptr<int>,
                                   const Record&, int32_t> {
public:
    const std::string& Viewed() const { return Field<0>(); }
    const std::string& Named() const { return Field<1>(); }
    const std::shared_ptr<int>& Shared() const { return Field<2>(); }
    const Record& Kept() const { return Field<3>(); }
    int32_t Number() const { return Field<4>(); }
};

// Create is declared with the parameters exactly as listed, so callers see the signature a
// hand-written Create had.
static_assert(std::is_same_v<decltype(&Sample::Create),
                             std::unique_ptr<Sample> (*)(std::string_view, const std::string&, std::shared_ptr<int>,
                                                         const Record&, int32_t)>);

// A payload kept as a public field, filled by its own Init.
class Flagged : public PooledEvent<Flagged, int32_t> {
public:
    void Init(int32_t code) { Code = code; }
    int32_t Code = 0;
};

}  // namespace

WORLD_TEST(PayloadEvent, CreateRefillsThePooledObjectWithNothingLeftOfItsLastUse) {
    const std::string named = "a name long enough to live outside any small buffer";
    auto firstShared = std::make_shared<int>(1);
    const std::weak_ptr<int> firstWatch = firstShared;
    auto secondShared = std::make_shared<int>(2);

    std::unique_ptr<Sample> first =
        Sample::Create("a view long enough to live outside any small buffer", named, std::move(firstShared),
                       Record{{1, 2, 3, 4, 5, 6, 7, 8}}, 11);
    const Sample* object = first.get();
    EXPECT_EQ(first->Viewed(), "a view long enough to live outside any small buffer");
    EXPECT_EQ(first->Named(), named);
    EXPECT_EQ(first->Kept().values.size(), 8u);
    std::vector<int32_t> seen;
    struct Listener {
        std::vector<int32_t>* seen;
        void On(const Sample& message) { seen->push_back(message.Number()); }
    } listener{&seen};
    EventManager::RegisterHandler<Sample>(&listener, &Listener::On);
    EventManager::Send(std::move(first));
    EXPECT_EQ(seen, std::vector<int32_t>{11});

    std::unique_ptr<Sample> second = Sample::Create("v", "n", secondShared, Record{{9}}, 12);
    ASSERT_EQ(second.get(), object);
    EXPECT_EQ(second->Viewed(), "v");
    EXPECT_EQ(second->Named(), "n");
    EXPECT_EQ(second->Shared(), secondShared);
    EXPECT_EQ(second->Kept().values, std::vector<int>{9});
    EXPECT_EQ(second->Number(), 12);
    // The refill let go of the last use's shared instance.
    EXPECT_TRUE(firstWatch.expired());

    // Init refills the object in hand without going through the pool.
    second->Init("w", "m", nullptr, Record{}, 13);
    EXPECT_EQ(second.get(), object);
    EXPECT_EQ(second->Viewed(), "w");
    EXPECT_EQ(second->Named(), "m");
    EXPECT_EQ(second->Shared(), nullptr);
    EXPECT_TRUE(second->Kept().values.empty());
    EXPECT_EQ(second->Number(), 13);
    EventManager::UnregisterHandler<Sample>(&listener, &Listener::On);
}

WORLD_TEST(PayloadEvent, AMessageWithItsOwnInitIsPooledAndRefilledToo) {
    torvex::test::ExpectCreateRefills<Flagged>([] { return Flagged::Create(1); }, [] { return Flagged::Create(2); },
                                               [](const Flagged& m) { EXPECT_EQ(m.Code, 2); });
}
