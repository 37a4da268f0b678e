#include "network/DroppedCallLog.h"

#include "platform/engine/Log.h"
#include "platform/engine/WorldLocal.h"

namespace {
struct State {
    std::string last;
};
}  // namespace

void DroppedCallLog::Log(const std::string& error) {
    std::string& last = engine::WorldLocal<State>::Get().last;
    if (error == last) return;
    last = error;
    engine::LogError(error);
}
