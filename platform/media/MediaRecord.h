#pragma once
// The bounded record a headless media component keeps of what it was asked to do: the last
// Capacity entries, each stamped with the frame it was asked in, and the count ever added.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace media {

// The current world's frame count; 0 without a world.
int32_t CurrentFrame();

template <class T, size_t Capacity = 64>
class MediaRecord {
public:
    struct Entry {
        int32_t frame = 0;
        T value{};
    };

    void Add(const T& value) {
        // Written over in place, so an entry keeps its room when the record comes round again.
        Entry& entry = m_entries[static_cast<size_t>(m_total % Capacity)];
        entry.frame = CurrentFrame();
        entry.value = value;
        ++m_total;
    }
    // Oldest first.
    std::vector<Entry> Entries() const {
        std::vector<Entry> out;
        const int64_t kept = m_total < static_cast<int64_t>(Capacity) ? m_total : static_cast<int64_t>(Capacity);
        out.reserve(static_cast<size_t>(kept));
        for (int64_t i = m_total - kept; i < m_total; ++i) out.push_back(m_entries[static_cast<size_t>(i % Capacity)]);
        return out;
    }
    int64_t Total() const { return m_total; }
    void Clear() { m_total = 0; }
    static constexpr size_t kCapacity = Capacity;

private:
    std::array<Entry, Capacity> m_entries{};
    int64_t m_total = 0;
};

}  // namespace media
