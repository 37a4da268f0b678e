/*
 * Queues log entries as text and sends them oldest first, one web request at a time, packed into
 * the request's address. Enable registers a callback with the engine's logger and starts SendLogs;
 * the callback runs HandleLog, which fills the queue, and SendLogs empties it through
 * TakeBatchUrl. Disable and OnDestroy take the callback away again. The queue and its counters
 * belong to the instance, while the enabled flag is shared by the world, so flag and callback must
 * change together.
 */
#include "core/RemoteLogger.h"

#include "platform/engine/Device.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Utf8.h"
#include "platform/engine/WorldLocal.h"
#include "platform/services/Services.h"
#include "platform/services/WebUrl.h"

#include <memory>
#include <utility>

namespace {

constexpr const char* kPrefsKey = "remoteLogger";
constexpr char kHexDigits[] = "0123456789abcdef";

// The UTF-16 units of UTF-8 text, until f returns false; a byte that starts no valid sequence
// counts as U+FFFD.
template <class F>
void ForEachUtf16Unit(std::string_view text, F&& f) {
    size_t i = 0;
    while (i < text.size()) {
        const engine::Utf8::Sequence sequence = engine::Utf8::Decode(text, i);
        uint32_t code = engine::Utf8::kReplacementCharacter;
        if (sequence.IsValid()) {
            code = sequence.codePoint;
            i += sequence.length;
        } else {
            ++i;
        }
        // A code point beyond 16 bits becomes a surrogate pair: U+1F600 less 0x10000 is 0xF600,
        // which gives 0xD83D and 0xDE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            if (!f(static_cast<uint16_t>(0xD800 + (code >> 10)))) return;
            if (!f(static_cast<uint16_t>(0xDC00 + (code & 0x3FF)))) return;
        } else if (!f(static_cast<uint16_t>(code))) {
            return;
        }
    }
}

void AppendUnit(std::string& out, uint16_t unit) {
    if ((unit >= 'a' && unit <= 'z') || (unit >= 'A' && unit <= 'Z') || (unit >= '0' && unit <= '9')) {
        out += static_cast<char>(unit);
    } else if (unit == ' ') {
        out += '+';
    } else {
        out += '%';
        bool started = false;
        for (int shift = 12; shift >= 0; shift -= 4) {
            const unsigned digit = (unit >> shift) & 0xF;
            // Leading zeros are skipped, except that the last two digits are written regardless: a
            // line feed becomes "%0a" and U+0131 becomes "%131".
            if (digit != 0 || started || shift <= 4) {
                out += kHexDigits[digit];
                started = true;
            }
        }
    }
}

// Appends the encoded text while `out` stays within `limit` characters; a unit that would pass it
// ends the text there.
void AppendEncoded(std::string& out, std::string_view text, size_t limit) {
    std::string unit;
    ForEachUtf16Unit(text, [&](uint16_t u) {
        unit.clear();
        AppendUnit(unit, u);
        // Tests the whole encoded unit, so a cut cannot leave half an escape behind. With npos as
        // the limit the test never holds and nothing is cut.
        if (out.size() + unit.size() > limit) return false;
        out += unit;
        return true;
    });
}

}  // namespace

RemoteLogger::RemoteLogger() = default;
RemoteLogger::~RemoteLogger() = default;

void RemoteLogger::Awake() {
    InitSingleton(this, true);
    // An object that is not the live instance must leave the world's forwarding alone.
    if (Instance() != this) return;
    if (googleScriptUrl.empty()) {
        engine::LogError("Remote Logger - Error: Google Script Url is empty");
        return;
    }
    if (!HasUsableEndpoint()) {
        // The address itself may carry a private key, so it is not shown.
        engine::LogError("Remote Logger - Error: Google Script Url is not an http:// address; forwarding stays off");
        return;
    }
    Enable();
}

void RemoteLogger::OnDestroy() {
    // The callback belongs to the live instance, so destroying another logger must not switch
    // forwarding off.
    if (Instance() != this || !isEnable()) return;
    // The logger outlives this object, so its callback must go with it.
    if (m_logger) m_logger->RemoveCallback(m_callbackId);
    m_logger = nullptr;
    m_callbackId = 0;
    // Unlike Disable, this leaves the saved preference as it was.
    isEnable() = false;
}

bool RemoteLogger::HasUsableEndpoint() const {
    // Parsed with the start of the query attached, so the address is checked in the form that
    // requests use.
    return !googleScriptUrl.empty() && platform::services::WebUrl::Parse(googleScriptUrl + deviceId).has_value();
}

bool& RemoteLogger::isEnable() { return engine::WorldLocal<State>::Get().isEnable; }

void RemoteLogger::Enable() {
    RemoteLogger* self = Instance();
    // Without the isEnable() test a second call would add a second callback, queueing each line
    // twice, and start a second SendLogs.
    if (isEnable() || !self || !self->HasUsableEndpoint()) return;
    isEnable() = true;
    engine::Prefs::SetInt(kPrefsKey, 1);
    // Logged before the callback is added, so this line is not queued itself.
    engine::Log("Remote Logger - Enabled");
    self->m_logger = &engine::Logger::Current();
    self->m_callbackId =
        self->m_logger->AddCallback([self](const std::string& message, const std::string& stackTrace,
                                           engine::LogType type) { self->HandleLog(message, stackTrace, type); });
    self->StartRoutine(self->SendLogs());
}

void RemoteLogger::Disable() {
    RemoteLogger* self = Instance();
    if (!isEnable() || !self) return;
    isEnable() = false;
    engine::Prefs::SetInt(kPrefsKey, 0);
    if (self->m_logger) self->m_logger->RemoveCallback(self->m_callbackId);
    self->m_logger = nullptr;
    self->m_callbackId = 0;
    // Ends SendLogs; lines still queued stay in logs and are sent if forwarding is enabled again.
    self->StopAllRoutines();
    engine::Log("Remote Logger - Disabled");
}

void RemoteLogger::HandleLog(const std::string& message, const std::string& stackTrace, engine::LogType type) {
    std::string line;
    switch (type) {
        case engine::LogType::Log:
            line = message;
            break;
        case engine::LogType::Warning:
            line = warning + message;
            break;
        case engine::LogType::Error:
            line = error + message + n + stackTrace;
            break;
        case engine::LogType::Exception:
            line = exception + message + n + stackTrace;
            break;
        default:
            return;
    }
    // Makes room before adding, so the queue never exceeds its limit: at 1000 lines the oldest
    // goes and the count is 1000 again.
    if (logs.size() >= kMaxQueuedLines) {
        logs.pop_front();
        ++m_droppedLines;
    }
    logs.push_back(std::move(line));
}

std::string RemoteLogger::UrlEncode(std::string_view text) {
    std::string out;
    AppendEncoded(out, text, std::string::npos);
    return out;
}

std::string RemoteLogger::SenderName() const {
    std::string name = DisplayNameSource ? DisplayNameSource() : std::string();
    // An unset source and an empty name both lead to the device's name.
    return name.empty() ? engine::Device::Current()->deviceName : name;
}

// Builds the endpoint, "?deviceId=", the sender and then "&p0=", "&p1=" and so on. Packed lines
// leave the queue here, before the request is even sent.
std::string RemoteLogger::TakeBatchUrl() {
    std::string url = googleScriptUrl + deviceId;
    AppendEncoded(url, SenderName(), kMaxUrlLength);
    for (int32_t index = 0; index < maxParams && !logs.empty(); ++index) {
        const std::string name = p + std::to_string(index) + equal;
        std::string encoded;
        AppendEncoded(encoded, logs.front(), std::string::npos);
        // A later line that does not fit waits whole for the next batch. The first line has to be
        // cut instead, because waiting would gain it no room and would block the queue.
        if (url.size() + name.size() + encoded.size() > kMaxUrlLength) {
            if (index > 0) break;  // waits for the next request
            if (url.size() + name.size() >= kMaxUrlLength) {
                // Not even the parameter fits beside the sender's name: the line can never go.
                logs.pop_front();
                ++m_droppedLines;
                break;
            }
            encoded.clear();
            // The check above leaves at least one character of room, so this subtraction cannot
            // wrap around.
            AppendEncoded(encoded, logs.front(), kMaxUrlLength - url.size() - name.size());
        }
        url += name;
        url += encoded;
        logs.pop_front();
    }
    return url;
}

engine::Routine RemoteLogger::SendLogs() {
    while (true) {
        if (logs.empty()) {
            co_await engine::NextFrame();
            continue;
        }
        std::string url = TakeBatchUrl();
        // Reported after the batch made room, so the report itself pushes nothing out.
        if (m_droppedLines != m_reportedDrops) {
            // Only new losses are reported: with 7 dropped and 4 reported before, the warning says
            // 3. The warning passes through HandleLog and is forwarded too.
            const uint64_t dropped = m_droppedLines - m_reportedDrops;
            m_reportedDrops = m_droppedLines;
            engine::LogWarning("Remote Logger - " + std::to_string(dropped) + " lines dropped, the queue was full");
        }
        // Shared with the response callback, which may run after Disable has stopped this routine
        // in the middle of its wait.
        auto done = std::make_shared<bool>(false);
        // The answer's content is ignored: whatever it says ends the wait, and the batch is not
        // sent again.
        platform::services::Services::WebClient().Get(std::move(url),
                                            [done](int32_t, const std::string&, const std::string&) { *done = true; });
        // A named awaiter: GCC 12 destroys lambda temporaries of a co_await expression twice.
        engine::WaitUntil answered([done] { return *done; });
        co_await answered;
        co_await engine::NextFrame();
    }
}
