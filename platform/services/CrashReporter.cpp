/*
 * Keeps custom exception reports, custom keys and the user's identity in memory, one set per
 * world. Each public call goes through Current(), which requires a current world before it reaches
 * that world's Sent. A key must be set before an exception is logged to appear in its report.
 */
#include "platform/services/CrashReporter.h"

#include "platform/engine/World.h"
#include "platform/engine/WorldLocal.h"

namespace platform::services {
namespace {

struct Sent {
    std::deque<CrashReport> reports;
    std::map<std::string, std::string> keys;
    std::string userId;
    std::string userName;
};

Sent& Current() {
    engine::World::Require("crash reporter");
    return engine::WorldLocal<Sent>::Get();
}

}  // namespace

void CrashReporter::LogCustomException(const std::string& name, const std::string& message,
                                       const std::string& stackTrace) {
    Sent& sent = Current();
    if (sent.reports.size() >= kMaxReports) sent.reports.pop_front();
    // The keys are copied, so a later SetCustomKey leaves this report unchanged.
    sent.reports.push_back({name, message, stackTrace, sent.keys});
}

void CrashReporter::SetCustomKey(const std::string& key, const std::string& value) {
    Sent& sent = Current();
    // With 64 keys stored, a new key is dropped silently, while a known one can still change its
    // value.
    if (!sent.keys.count(key) && sent.keys.size() >= kMaxKeys) return;
    sent.keys[key] = value.substr(0, kMaxValueLength);
}

const std::map<std::string, std::string>& CrashReporter::CustomKeys() { return Current().keys; }

void CrashReporter::SetUserIdentifier(const std::string& id) { Current().userId = id.substr(0, kMaxValueLength); }
void CrashReporter::SetUserName(const std::string& name) { Current().userName = name.substr(0, kMaxValueLength); }
const std::string& CrashReporter::UserIdentifier() { return Current().userId; }
const std::string& CrashReporter::UserName() { return Current().userName; }

const std::deque<CrashReport>& CrashReporter::Reports() { return Current().reports; }

}  // namespace platform::services
