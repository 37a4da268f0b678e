#pragma once
// One title news entry.
#include <chrono>
#include <string>

namespace platform::backend {

struct TitleNewsItem {
    std::string NewsId;
    std::chrono::system_clock::time_point Timestamp;
    std::string Title;
    std::string Body;
};

}  // namespace platform::backend
