/*
 * Numbers component types and keeps what one world has learnt of them. Learn fills the table that
 * Known reads, and NoteAppearedSlow raises the counts that AppearancesOf hands to lookups, using
 * the table to avoid repeated casts.
 */
#include "platform/engine/ComponentTypes.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace engine::detail {
namespace {
// Constant-initialised, so types numbered before main see it ready.
constinit std::atomic<uint32_t> g_componentTypes{0};
}  // namespace

uint32_t NextComponentTypeId() {
    // fetch_add returns the old value, so the first type gets 1 and 0 stays free for "not known".
    const uint32_t id = g_componentTypes.fetch_add(1, std::memory_order_relaxed) + 1;
    if (id == std::numeric_limits<uint32_t>::max()) {
        // Before main, with nothing to catch an exception: say why, then stop.
        std::fputs("engine: too many component types\n", stderr);
        std::abort();
    }
    return id;
}

void ComponentKinds::Learn(uint32_t concrete, uint32_t wanted, bool isA) {
    if (wanted >= m_isA.size()) m_isA.resize(wanted + 1);
    std::vector<Answer>& row = m_isA[wanted];
    // Learn(5, 2, true) on an empty table makes three rows and gives row 2 six entries, of which
    // the first five stay Unknown.
    if (concrete >= row.size()) row.resize(concrete + 1, Answer::Unknown);
    row[concrete] = isA ? Answer::Yes : Answer::No;
}

uint64_t ComponentKinds::AppearancesOf(uint32_t wanted, bool (*isA)(Component*)) {
    for (const Watch& watch : m_watches) {
        // The function is compared too, since types without a number yet all share 0.
        if (watch.wanted == wanted && watch.isA == isA) return watch.count;
    }
    m_watches.push_back({wanted, isA, 0});
    return 0;
}

void ComponentKinds::NoteAppearedSlow(Component* component) {
    const uint32_t concrete = component->TypeId();
    for (Watch& watch : m_watches) {
        bool isA = false;
        if (concrete == 0 || watch.wanted == 0) {
            // Without both numbers there is no table entry to use, so the test runs each time.
            isA = watch.isA(component);
        } else if (concrete == watch.wanted) {
            isA = true;
        } else {
            switch (Known(concrete, watch.wanted)) {
            case Answer::Yes: isA = true; break;
            case Answer::No: isA = false; break;
            case Answer::Unknown:
                isA = watch.isA(component);
                Learn(concrete, watch.wanted, isA);
                break;
            }
        }
        if (isA) ++watch.count;
    }
}

}  // namespace engine::detail
