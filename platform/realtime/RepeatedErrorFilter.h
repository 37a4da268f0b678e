#pragma once
// Which errors of a stream to log, so a peer that keeps sending bad input cannot flood the log:
// each (sender, reason) once, however the errors alternate. A remote sender gets at most
// kMaxReasonsPerSender reasons and all senders kMaxReasons together, so no sender grows the record
// without limit; the first error past a cap is logged as such, and later ones are not.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace realtime {

class RepeatedErrorFilter {
public:
    static constexpr size_t kMaxReasonsPerSender = 64;
    static constexpr size_t kMaxReasons = 1024;
    // Sender 0: the local side (or a sender not known); it has only the overall cap.
    static constexpr int32_t kLocal = 0;

    // The line to log for this error, or nothing when it is not to be logged.
    std::optional<std::string> Filter(int32_t sender, const std::string& reason);
    void Clear();

private:
    std::set<std::pair<int32_t, std::string>> m_logged;
    std::map<int32_t, size_t> m_reasonsOf;
    std::set<int32_t> m_capLogged;
    bool m_fullLogged = false;
};

}  // namespace realtime
