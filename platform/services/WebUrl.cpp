/*
 * Splits a URL from left to right into scheme, authority and request target, checking each piece
 * as it is cut. Any failed check leaves through Refuse, so the caller gets either a fully checked
 * WebUrl or nullopt, never a half-filled one.
 */
#include "platform/services/WebUrl.h"

#include <charconv>
#include <system_error>

namespace platform::services {
namespace {

bool IsHostChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

std::optional<WebUrl> Refuse(std::string* error, const char* reason) {
    if (error) *error = reason;
    return std::nullopt;
}

// The prefix must already be lower case: only the text's letters are folded, so a capital in the
// prefix could never match.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

std::optional<WebUrl> WebUrl::Parse(std::string_view url, std::string* error) {
    if (url.size() > kMaxLength) return Refuse(error, "the URL is too long");
    constexpr std::string_view kScheme = "http://";
    if (!StartsWithNoCase(url, kScheme)) return Refuse(error, "only http:// URLs are supported");
    std::string_view rest = url.substr(kScheme.size());

    const size_t authorityEnd = rest.find_first_of("/?#");
    const std::string_view authority = rest.substr(0, authorityEnd);
    rest = authorityEnd == std::string_view::npos ? std::string_view{} : rest.substr(authorityEnd);

    WebUrl parsed;
    const size_t colon = authority.find(':');
    const std::string_view host = authority.substr(0, colon);
    if (host.empty()) return Refuse(error, "the URL has no host");
    if (host.size() > 253) return Refuse(error, "the host name is too long");
    for (const char c : host) {
        if (!IsHostChar(c)) return Refuse(error, "the host may hold only letters, digits, '.' and '-'");
    }
    parsed.host = std::string(host);
    if (colon != std::string_view::npos) {
        const std::string_view port = authority.substr(colon + 1);
        unsigned value = 0;
        const auto [end, status] = std::from_chars(port.data(), port.data() + port.size(), value);
        // from_chars stops at the first non-digit, so comparing `end` refuses "80x"; it takes no
        // sign for an unsigned value, so "+80" fails too. A colon with nothing after it is refused
        // rather than given the default port.
        if (port.empty() || port.size() > 5 || status != std::errc() || end != port.data() + port.size() ||
            value < 1 || value > 65535) {
            return Refuse(error, "the port must be a number from 1 to 65535");
        }
        parsed.port = static_cast<uint16_t>(value);
    }

    // The fragment goes before the byte check, so a space after '#' doesn't refuse the URL.
    const size_t hash = rest.find('#');
    if (hash != std::string_view::npos) rest = rest.substr(0, hash);
    for (const char c : rest) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F) {
            return Refuse(error, "the path and query may hold only printable ASCII without spaces");
        }
    }
    if (rest.empty()) {
        parsed.target = "/";
    } else if (rest.front() == '?') {
        // "?q=1" becomes "/?q=1", keeping the leading '/' that the target promises.
        parsed.target = "/" + std::string(rest);
    } else {
        parsed.target = std::string(rest);
    }
    return parsed;
}

std::string WebUrl::Origin() const { return host + ":" + std::to_string(port); }

}  // namespace platform::services
