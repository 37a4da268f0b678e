#pragma once
// The crash reporter, as far as the game uses it yet: custom exceptions reported by name, kept per
// world (the newest kMaxReports) so tests can read what was sent.
#include <cstddef>
#include <deque>
#include <string>

namespace platform::services {

struct CrashReport {
    std::string Name;
    std::string Message;
    std::string StackTrace;
};

class CrashReporter {
public:
    static constexpr size_t kMaxReports = 64;

    // Main thread; needs a current world.
    static void LogCustomException(const std::string& name, const std::string& message, const std::string& stackTrace);
    static const std::deque<CrashReport>& Reports();
};

}  // namespace platform::services
