/*
 * Passes an error through three gates in order: already logged, overall cap, then the sender's own
 * cap.
 */
#include "platform/realtime/RepeatedErrorFilter.h"

namespace realtime {

std::optional<std::string> RepeatedErrorFilter::Filter(int32_t sender, const std::string& reason) {
    if (m_logged.count({sender, reason})) return std::nullopt;
    if (m_logged.size() >= kMaxReasons) {
        if (m_fullLogged) return std::nullopt;
        m_fullLogged = true;
        return reason + " (too many distinct errors: further new ones are not logged)";
    }
    if (sender != kLocal) {
        size_t& reasons = m_reasonsOf[sender];
        if (reasons >= kMaxReasonsPerSender) {
            // The insert succeeds once per sender, so his 65th distinct reason yields the notice
            // and later new ones nothing. The notice itself is not recorded and uses up none of
            // the overall cap.
            if (!m_capLogged.insert(sender).second) return std::nullopt;
            return reason + " (too many distinct errors from member " + std::to_string(sender) +
                   ": further new ones are not logged)";
        }
        ++reasons;
    }
    m_logged.emplace(sender, reason);
    return reason;
}

void RepeatedErrorFilter::Clear() {
    m_logged.clear();
    m_reasonsOf.clear();
    m_capLogged.clear();
    m_fullLogged = false;
}

}  // namespace realtime
