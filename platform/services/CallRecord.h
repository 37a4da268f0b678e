#pragma once
// A record of calls for tests that stays bounded in a long run. By default it keeps at least the
// last `keep` entries and never more than twice that: once it holds 2 * keep it drops the oldest
// down to keep at once, so adding stays cheap and the entries stay one vector. With RecordAll on
// (tests that read a whole run) it keeps everything until Clear. Belongs to one thread.
#include <cstddef>
#include <utility>
#include <vector>

namespace platform::services {

template <class T>
class CallRecord {
public:
    explicit CallRecord(size_t keep) : m_keep(keep > 0 ? keep : 1) {}

    void Add(T entry) {
        if (!m_recordAll && m_entries.size() >= 2 * m_keep) {
            const size_t drop = m_entries.size() - m_keep;
            m_entries.erase(m_entries.begin(), m_entries.begin() + static_cast<std::ptrdiff_t>(drop));
        }
        m_entries.push_back(std::move(entry));
    }
    // Turning it off trims the record at the next Add.
    void SetRecordAll(bool all) { m_recordAll = all; }
    bool RecordsAll() const { return m_recordAll; }
    size_t Keep() const { return m_keep; }

    const std::vector<T>& Entries() const { return m_entries; }
    std::vector<T>& MutableEntries() { return m_entries; }
    void Clear() { m_entries.clear(); }

private:
    size_t m_keep;
    bool m_recordAll = false;
    std::vector<T> m_entries;
};

}  // namespace platform::services
