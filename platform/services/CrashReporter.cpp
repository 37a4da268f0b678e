#include "platform/services/CrashReporter.h"

#include "platform/engine/World.h"
#include "platform/engine/WorldLocal.h"

namespace platform::services {
namespace {

struct Sent {
    std::deque<CrashReport> reports;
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
    sent.reports.push_back({name, message, stackTrace});
}

const std::deque<CrashReport>& CrashReporter::Reports() { return Current().reports; }

}  // namespace platform::services
