/*
 * Turns engine log calls into console lines and callback deliveries. The free functions pick a
 * Logger on each call through Logger::Current, and Logger::Write first prints to the one spdlog
 * console, then hands the line to the registered callbacks while holding the logger's mutex.
 * Removal during a delivery only empties a slot, and the outermost Write sweeps the empty ones
 * afterwards. LogCapture is itself such a callback: it stores lines under its own mutex until its
 * destructor unregisters it.
 */
#include "platform/engine/Log.h"

#include "platform/engine/World.h"

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <memory>

namespace engine {
namespace {

// spdlog's console logger is itself thread-safe; it is shared by every world in the process.
spdlog::logger& Console() {
    static const std::shared_ptr<spdlog::logger> console = [] {
        auto logger = std::make_shared<spdlog::logger>("torvex", std::make_shared<spdlog::sinks::stdout_sink_mt>());
        // The level is part of the message, after the game time where a world logs (see Write).
        logger->set_pattern("[%H:%M:%S.%e] %v");
        // Lets every level through spdlog, so the console filter in Logger::Write is the one that
        // decides.
        logger->set_level(spdlog::level::trace);
        return logger;
    }();
    return *console;
}

// The level supplies the name printed in the line: an Exception shows as [critical] on the
// console, while ToString calls it Exception.
spdlog::level::level_enum ToSpdlog(LogType type) {
    switch (type) {
        case LogType::Log: return spdlog::level::info;
        case LogType::Warning: return spdlog::level::warn;
        case LogType::Error: return spdlog::level::err;
        case LogType::Exception: return spdlog::level::critical;
    }
    return spdlog::level::info;
}

}  // namespace

const char* ToString(LogType type) {
    switch (type) {
        case LogType::Log: return "Log";
        case LogType::Warning: return "Warning";
        case LogType::Error: return "Error";
        case LogType::Exception: return "Exception";
    }
    return "Log";
}

Logger::Logger() = default;
Logger::~Logger() = default;

// Console settings do not affect callbacks: with the console level at Warning, a Log line is not
// printed but still reaches them.
void Logger::Write(LogType type, std::string_view message, std::string_view stackTrace) {
    if (m_consoleEnabled && type >= m_consoleLevel) {
        const spdlog::level::level_enum level = ToSpdlog(type);
        const spdlog::string_view_t levelName = spdlog::level::to_string_view(level);
        // In simulated time every line of a run shares the wall-clock millisecond; the frame and the
        // game time tell them apart.
        if (const World* world = World::Current()) {
            // A warning in frame 120 at 2.5 s gives "[f120 2.500s] [warning] text".
            const TimeState& time = world->GetTime();
            Console().log(level, "[f{} {:.3f}s] [{}] {}", time.frameCount, time.unscaledTimeExact, levelName, message);
        } else {
            Console().log(level, "[{}] {}", levelName, message);
        }
    }
    // Held through the callbacks, so lines from other threads wait their turn; a callback must
    // therefore not wait for a thread that logs here.
    const std::lock_guard lock(m_mutex);
    if (m_callbacks.empty()) return;
    const std::string text(message);
    const std::string stack(stackTrace);
    // Index loop: a callback may add or remove callbacks while we deliver.
    ++m_delivering;
    // Fixed before the loop: a callback added during this delivery first hears the next line.
    const size_t count = m_callbacks.size();
    for (size_t i = 0; i < count && i < m_callbacks.size(); ++i) {
        if (m_callbacks[i].callback) m_callbacks[i].callback(text, stack, type);
    }
    --m_delivering;
    // A callback that logs makes a nested Write, which ends with the count at 1 and must leave the
    // slots where the outer loop expects them.
    if (m_delivering == 0 && m_removedDuringDelivery) {
        std::erase_if(m_callbacks, [](const Slot& s) { return !s.callback; });
        m_removedDuringDelivery = false;
    }
}

int Logger::AddCallback(Callback callback) {
    const std::lock_guard lock(m_mutex);
    const int id = m_nextId++;
    m_callbacks.push_back({id, std::move(callback)});
    return id;
}

// Called from another thread, this waits for a running delivery to end, so the callback cannot
// still be running when it returns. LogCapture's destructor relies on that.
void Logger::RemoveCallback(int id) {
    const std::lock_guard lock(m_mutex);
    auto it = std::find_if(m_callbacks.begin(), m_callbacks.end(), [id](const Slot& s) { return s.id == id; });
    if (it == m_callbacks.end()) return;
    if (m_delivering > 0) {
        it->callback = nullptr;
        m_removedDuringDelivery = true;
    } else {
        m_callbacks.erase(it);
    }
}

Logger& Logger::Current() {
    World* world = World::Current();
    return world ? world->GetLogger() : Process();
}

Logger& Logger::Process() {
    // Never destroyed: a server or worker thread may still log while the process exits.
    static Logger* const process = new Logger();
    return *process;
}

void Log(std::string_view message) { Logger::Current().Write(LogType::Log, message); }
void LogWarning(std::string_view message) { Logger::Current().Write(LogType::Warning, message); }
void LogError(std::string_view message) { Logger::Current().Write(LogType::Error, message); }
void LogException(const std::exception& exception) {
    Logger::Current().Write(LogType::Exception, exception.what());
}

LogCapture::LogCapture() : LogCapture(Logger::Current()) {}

// The destructor calls into the logger, so the logger must outlive the capture. The callback runs
// with the logger's mutex held and then takes m_mutex; code holding m_mutex must not log to the
// same logger.
LogCapture::LogCapture(Logger& logger) : m_logger(&logger) {
    m_id = m_logger->AddCallback([this](const std::string& message, const std::string& stack, LogType type) {
        const std::lock_guard lock(m_mutex);
        m_entries.push_back({type, message, stack});
    });
}

LogCapture::~LogCapture() { m_logger->RemoveCallback(m_id); }

std::vector<LogEntry> LogCapture::Entries() const {
    const std::lock_guard lock(m_mutex);
    return m_entries;
}

void LogCapture::Clear() {
    const std::lock_guard lock(m_mutex);
    m_entries.clear();
}

bool LogCapture::Contains(std::string_view text) const { return CountContaining(text) > 0; }

bool LogCapture::Contains(LogType type, std::string_view text) const {
    const std::lock_guard lock(m_mutex);
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const LogEntry& e) {
        return e.type == type && e.message.find(text) != std::string::npos;
    });
}

int LogCapture::Count(LogType type) const {
    const std::lock_guard lock(m_mutex);
    return static_cast<int>(std::count_if(m_entries.begin(), m_entries.end(), [type](const LogEntry& e) { return e.type == type; }));
}

// Counts entries, not occurrences: a message holding the text twice adds one.
int LogCapture::CountContaining(std::string_view text) const {
    const std::lock_guard lock(m_mutex);
    return static_cast<int>(std::count_if(m_entries.begin(), m_entries.end(), [&](const LogEntry& e) {
        return e.message.find(text) != std::string::npos;
    }));
}

std::string LogCapture::Dump() const {
    const std::lock_guard lock(m_mutex);
    std::string out;
    for (const auto& e : m_entries) {
        out += "[";
        out += ToString(e.type);
        out += "] ";
        out += e.message;
        out += "\n";
    }
    return out;
}

}  // namespace engine
