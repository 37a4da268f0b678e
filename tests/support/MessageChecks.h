#pragma once
// Checks shared by the message tests: pooled messages are reused and refilled by Create.
#include "core/EventManager.h"

#include <gtest/gtest.h>

#include <memory>

namespace torvex::test {

// Sends a message made by the first Create, so its object goes back to the (until then empty)
// pool, then makes the second: it must be that same object with nothing left of the first payload.
template <class T, class First, class Second, class Check>
void ExpectCreateRefills(First first, Second second, Check check) {
    std::unique_ptr<T> message = first();
    const T* object = message.get();
    EventManager::Send(std::move(message));
    std::unique_ptr<T> refilled = second();
    ASSERT_EQ(refilled.get(), object);
    check(static_cast<const T&>(*refilled));
}

// Each payloadless type's Create hands back the object its last send returned to the pool.
template <class... T>
void ExpectTakenFromPool() {
    auto one = [](auto create) {
        auto message = create();
        const auto* object = message.get();
        EventManager::Send(std::move(message));
        EXPECT_EQ(create().get(), object);
    };
    (one([] { return T::Create(); }), ...);
}

}  // namespace torvex::test
