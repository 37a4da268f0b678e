#pragma once
// A checked "http://" URL: host, port and request target.
//
// Accepted: the scheme "http" (any letter case), a host of letters, digits, '.' and '-', an
// optional port 1..65535, then an optional path and query of printable ASCII without spaces. A
// fragment ("#...") is cut off. Refused: other schemes, user information ('@'), bracketed
// addresses, control characters, spaces, non-ASCII bytes and URLs over kMaxLength bytes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::services {

struct WebUrl {
    static constexpr size_t kMaxLength = 8192;

    std::string host;
    uint16_t port = 80;
    std::string target = "/";  // path and query, always starting with '/'

    // nullopt and, when `error` is given, the reason the URL is refused.
    static std::optional<WebUrl> Parse(std::string_view url, std::string* error = nullptr);
    // "host:port", for messages that must not show the path or query.
    std::string Origin() const;
};

}  // namespace platform::services
