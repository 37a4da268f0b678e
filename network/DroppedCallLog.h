#pragma once
// A peer that keeps sending bad calls must not flood the log: each error is logged once per sender
// and reason, also when several alternate, and a sender's distinct reasons are capped (see
// realtime::RepeatedErrorFilter). Kept per world.
#include <cstdint>
#include <string>

namespace DroppedCallLog {
// An error whose text names its sender, or a local one.
void Log(const std::string& error);
// An error from a room member: its reasons count against that member's cap.
void Log(int32_t senderId, const std::string& error);
}
