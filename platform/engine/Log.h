#pragma once
// The engine log: Log, LogWarning, LogError, LogException.
// A line logged on a world's thread goes to that world's Logger. A line logged where no world runs
// (the servers' threads, a worker, code before the first world) goes to the process-wide Logger,
// so servers log without a world and a world never sees their lines. Every Logger is thread-safe
// and writes to one shared console. Callbacks run synchronously on the logging thread, which for
// game code is the world's main thread; a callback may log again.
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogType : uint8_t { Log = 0, Warning = 1, Error = 2, Exception = 3 };
const char* ToString(LogType type);

struct LogEntry {
    LogType type = LogType::Log;
    std::string message;
    std::string stackTrace;
};

class Logger {
public:
    using Callback = std::function<void(const std::string& message, const std::string& stackTrace, LogType type)>;

    Logger();
    ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    // Delivers one line to the console (when its type is at or above the console level) and to every callback.
    void Write(LogType type, std::string_view message, std::string_view stackTrace = {});

    // Callbacks are called in registration order; the id removes one again.
    int AddCallback(Callback callback);
    void RemoveCallback(int id);

    void SetConsoleLevel(LogType minimum) { m_consoleLevel = minimum; }
    LogType ConsoleLevel() const { return m_consoleLevel; }
    void SetConsoleEnabled(bool enabled) { m_consoleEnabled = enabled; }

    // The current world's logger, or the process-wide one when no world runs on the thread.
    static Logger& Current();
    // The process-wide logger for lines logged outside any world; lives until the process ends.
    static Logger& Process();

private:
    struct Slot {
        int id;
        Callback callback;
    };
    // Recursive: a callback may log, or add and remove callbacks, while a line is delivered.
    mutable std::recursive_mutex m_mutex;
    std::vector<Slot> m_callbacks;
    int m_nextId = 1;
    int m_delivering = 0;
    bool m_removedDuringDelivery = false;
    std::atomic<LogType> m_consoleLevel = LogType::Log;
    std::atomic<bool> m_consoleEnabled = true;
};

void Log(std::string_view message);
void LogWarning(std::string_view message);
void LogError(std::string_view message);
void LogException(const std::exception& exception);

// Records every line written to a logger while it lives (tests): by default Logger::Current(), so
// inside a world its lines, and outside any world the lines logged outside every world, from any
// thread. Safe to read while other threads log.
class LogCapture {
public:
    LogCapture();
    explicit LogCapture(Logger& logger);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // A copy: lines may arrive from another thread meanwhile.
    std::vector<LogEntry> Entries() const;
    bool Contains(std::string_view text) const;
    bool Contains(LogType type, std::string_view text) const;
    int Count(LogType type) const;
    int CountContaining(std::string_view text) const;
    void Clear();
    std::string Dump() const;

private:
    Logger* m_logger;
    int m_id;
    mutable std::mutex m_mutex;
    std::vector<LogEntry> m_entries;
};

}  // namespace engine
