#pragma once
// A peer that keeps sending a bad call must not flood the log: a dropped call is logged once,
// and again only when the error changes.
#include <string>

namespace DroppedCallLog {
void Log(const std::string& error);
}
