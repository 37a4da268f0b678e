/*
 * Passes each error through the current world's repeat filter and writes a line only when the
 * filter returns one; errors without a sender share the kLocal key.
 */
#include "network/DroppedCallLog.h"

#include "platform/engine/Log.h"
#include "platform/engine/WorldLocal.h"
#include "platform/realtime/RepeatedErrorFilter.h"

namespace {
struct State {
    realtime::RepeatedErrorFilter logged;
};
}  // namespace

void DroppedCallLog::Log(const std::string& error) { Log(realtime::RepeatedErrorFilter::kLocal, error); }

void DroppedCallLog::Log(int32_t senderId, const std::string& error) {
    if (const auto line = engine::WorldLocal<State>::Get().logged.Filter(senderId, error)) engine::LogError(*line);
}
