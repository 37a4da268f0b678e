#pragma once
// Forwards the application's log to a web endpoint: every line, warning, error and exception is
// queued and sent in batches of up to ten lines as the query of a web GET request, tagged with the
// sender's name. The endpoint is a setting; without one (the default) nothing is queued or sent.
// The queue is bounded: when it is full the oldest line is dropped and counted.
//
// Nothing secret may be logged anywhere in the game, since every logged line can leave the device.
#include "core/JsonHelper.h"
#include "core/SingletonComponent.h"
#include "platform/engine/Log.h"
#include "platform/engine/Routine.h"
#include "platform/services/WebUrl.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

class RemoteLogger : public SingletonComponent<RemoteLogger> {
public:
    RemoteLogger();
    ~RemoteLogger() override;

    static constexpr int32_t maxParams = 10;
    static constexpr const char* warning = "Warning: ";
    static constexpr const char* error = "Error: ";
    static constexpr const char* exception = "Exception: ";
    static constexpr const char* n = "\n";
    static constexpr const char* deviceId = "?deviceId=";
    static constexpr const char* p = "&p";
    static constexpr const char* equal = "=";
    // Lines kept while waiting to be sent.
    static constexpr size_t kMaxQueuedLines = 1000;
    // The longest address a request may have; a longer line is cut to fit.
    static constexpr size_t kMaxUrlLength = platform::services::WebUrl::kMaxLength;

    std::string googleScriptUrl;  // the endpoint, an "http://" address; set in the scene

    static auto JsonFields() {
        return JsonHelper::Fields(JsonHelper::Field("googleScriptUrl", &RemoteLogger::googleScriptUrl));
    }

    static bool IsEnabled() { return isEnable(); }
    // Starts forwarding on the live instance; nothing without one or without a usable endpoint.
    static void Enable();
    static void Disable();

    // Queues one line for the kind of entry.
    void HandleLog(const std::string& message, const std::string& stackTrace, engine::LogType type);
    // Letters and digits stay, the space becomes "+", every other UTF-16 unit "%" and its value in
    // lower-case hexadecimal, at least two digits.
    static std::string UrlEncode(std::string_view text);

    // The player's display name, empty while it is unknown; set by the scene that holds the logger.
    std::function<std::string()> DisplayNameSource;
    // Who the lines come from: the player's display name once known, the device's name before.
    std::string SenderName() const;

    size_t QueuedLineCount() const { return logs.size(); }
    // Lines dropped because the queue was full, over the whole run.
    uint64_t DroppedLineCount() const { return m_droppedLines; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    engine::Routine SendLogs();
    std::string TakeBatchUrl();
    bool HasUsableEndpoint() const;

    struct State {
        bool isEnable = false;
    };
    // Forwarding is on in this world.
    static bool& isEnable();
    std::deque<std::string> logs;
    engine::Logger* m_logger = nullptr;
    int m_callbackId = 0;
    uint64_t m_droppedLines = 0;
    uint64_t m_reportedDrops = 0;
};
