#pragma once
// The engine log: Log, LogWarning, LogError, LogException.
// Each thread has a current Logger (the world on that thread installs its own); without one,
// lines go to the console only. Callbacks run synchronously on the logging thread, which for
// game code is the world's main thread.
#include <cstdint>
#include <exception>
#include <functional>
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

    // The logger of the calling thread; never null (a console-only fallback when none is installed).
    static Logger& Current();
    // Installs a logger for the calling thread; nullptr restores the fallback. Returns the previous one.
    static Logger* SetCurrent(Logger* logger);

private:
    struct Slot {
        int id;
        Callback callback;
    };
    std::vector<Slot> m_callbacks;
    int m_nextId = 1;
    int m_delivering = 0;
    bool m_removedDuringDelivery = false;
    LogType m_consoleLevel = LogType::Log;
    bool m_consoleEnabled = true;
};

void Log(std::string_view message);
void LogWarning(std::string_view message);
void LogError(std::string_view message);
void LogException(const std::exception& exception);

// Records every line written to the calling thread's current logger while it lives (tests).
class LogCapture {
public:
    LogCapture();
    explicit LogCapture(Logger& logger);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogEntry>& Entries() const { return m_entries; }
    bool Contains(std::string_view text) const;
    bool Contains(LogType type, std::string_view text) const;
    int Count(LogType type) const;
    int CountContaining(std::string_view text) const;
    void Clear() { m_entries.clear(); }
    std::string Dump() const;

private:
    Logger* m_logger;
    int m_id;
    std::vector<LogEntry> m_entries;
};

}  // namespace engine
