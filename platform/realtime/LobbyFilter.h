#pragma once
// The lobby filter of a random join: a small grammar of our own, parsed into a tree and evaluated
// on a room's lobby-visible properties. It is never pasted into a query of any kind.
//
//   filter     := or
//   or         := and ("OR" and)*
//   and        := primary ("AND" primary)*
//   primary    := "(" or ")" | key op literal | key "BETWEEN" literal "AND" literal
//   op         := "=" | "<>" | "<" | "<=" | ">" | ">="
//   key        := [A-Za-z_][A-Za-z0-9_]*
//   literal    := integer ("-"? digits, 64-bit) | string ('text' or "text"; a doubled quote is one quote)
// Words are matched without regard to letter case. BETWEEN includes both ends.
//
// A comparison holds only when the key is lobby-visible, present, and of the literal's kind: an
// integer literal compares with byte, int16, int32 and int64 values, a string literal with string
// values (by bytes). Anything else does not match; it is not an error.
#include "platform/realtime/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace realtime {

class LobbyFilter {
public:
    static constexpr size_t kMaxLength = 1024;
    static constexpr int kMaxDepth = 16;

    // The filter, or none with the reason in error. An empty (or all-blank) text matches every room.
    static std::optional<LobbyFilter> Parse(std::string_view text, std::string* error = nullptr);

    bool Matches(const Properties& props, const std::vector<std::string>& lobbyKeys) const;

    enum class Op : uint8_t { Eq, Ne, Lt, Le, Gt, Ge, Between, And, Or };
    using Literal = std::variant<int64_t, std::string>;
    struct Node {
        Op op = Op::Eq;
        std::string key;
        Literal low;
        Literal high;  // BETWEEN only
        std::unique_ptr<Node> left, right;  // AND, OR
    };

private:
    std::shared_ptr<const Node> m_root;  // none: matches everything
};

}  // namespace realtime
