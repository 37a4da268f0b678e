#pragma once
// The crash reporter, as far as the game uses it yet: custom exceptions reported by name, kept per
// world (the newest kMaxReports) so tests can read what was sent.
#include <cstddef>
#include <deque>
#include <map>
#include <string>

namespace platform::services {

struct CrashReport {
    std::string Name;
    std::string Message;
    std::string StackTrace;
    std::map<std::string, std::string> Keys;
};

class CrashReporter {
public:
    static constexpr size_t kMaxReports = 64;

    // Main thread; needs a current world.
    static void LogCustomException(const std::string& name, const std::string& message, const std::string& stackTrace);
    static const std::deque<CrashReport>& Reports();
    // A key sent with every later report ("Map Name", "Game Mode"); at most kMaxKeys keys, each
    // value cut to kMaxValueLength bytes.
    static constexpr size_t kMaxKeys = 64;
    static constexpr size_t kMaxValueLength = 256;
    static void SetCustomKey(const std::string& key, const std::string& value);
    static const std::map<std::string, std::string>& CustomKeys();
    // Who the later reports come from; each cut to kMaxValueLength bytes.
    static void SetUserIdentifier(const std::string& id);
    static void SetUserName(const std::string& name);
    static const std::string& UserIdentifier();
    static const std::string& UserName();
};

}  // namespace platform::services
