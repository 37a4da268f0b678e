/*
 * Turns a text filter over room properties into a tree of comparisons and tests property sets
 * against that tree. Parse checks the length, splits the text into tokens and hands them to a
 * recursive descent parser whose tree becomes the filter's root. Matches then walks that tree with
 * Eval for each property set, without touching the text again. Tokenizer and parser report bad
 * input by throwing ParseError, which Parse turns into an empty result and an optional message.
 */
#include "platform/realtime/LobbyFilter.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace realtime {
namespace {

// Carries the message from any depth of tokenizing or parsing up to Parse, which catches it, so it
// never leaves this translation unit.
struct ParseError {
    std::string what;
};

// AND, OR and BETWEEN have no kind of their own: they arrive as Word and the parser tells them
// apart by position and spelling.
enum class Tok : uint8_t { End, Word, Int, Str, LParen, RParen, Op };

struct Token {
    Tok kind = Tok::End;
    std::string text;  // word (as written), string contents, operator
    int64_t number = 0;
    // Zero-based byte offset of the token's first character, used in error messages.
    size_t at = 0;
};

// The cast to unsigned char is needed because the cctype functions are undefined for negative
// values, which bytes above 127 can be in a plain char.
bool IsWordStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Only a is upper-cased, so b must be given in capitals: "and" matches "AND", but nothing would
// match "and" passed as b.
bool SameWord(const std::string& a, const char* b) {
    const std::string_view bv(b);
    if (a.size() != bv.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) != bv[i]) return false;
    }
    return true;
}

std::vector<Token> Tokenize(std::string_view s) {
    std::vector<Token> out;
    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            ++i;
            continue;
        }
        Token t;
        t.at = i;
        if (c == '(' || c == ')') {
            t.kind = c == '(' ? Tok::LParen : Tok::RParen;
            ++i;
        } else if (c == '=' ) {
            t.kind = Tok::Op, t.text = "=", ++i;
        } else if (c == '<' || c == '>') {
            t.kind = Tok::Op;
            t.text = c;
            ++i;
            // Takes a second character only for <=, >= and <>. The text "><" therefore becomes two
            // operators, which the parser rejects.
            if (i < s.size() && (s[i] == '=' || (c == '<' && s[i] == '>'))) t.text += s[i++];
        } else if (c == '\'' || c == '"') {
            t.kind = Tok::Str;
            ++i;
            bool closed = false;
            while (i < s.size()) {
                if (s[i] == c) {
                    // A doubled quote stands for one quote inside the string: 'it''s' gives it's.
                    // The other quote character needs no doubling.
                    if (i + 1 < s.size() && s[i + 1] == c) {
                        t.text += c;
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                t.text += s[i++];
            }
            if (!closed) throw ParseError{"a string that starts at " + std::to_string(t.at) + " is not closed"};
        } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '-') {
            size_t j = i + (c == '-' ? 1 : 0);
            while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
            if (j == i + (c == '-' ? 1u : 0u)) throw ParseError{"a '-' at " + std::to_string(i) + " is not followed by digits"};
            // The sign is part of the converted range, so the lowest int64_t value parses too;
            // negating a parsed positive number would overflow there.
            const auto [ptr, ec] = std::from_chars(s.data() + i, s.data() + j, t.number);
            if (ec != std::errc() || ptr != s.data() + j) throw ParseError{"the number at " + std::to_string(i) + " is out of range"};
            // Without this, "12abc" would split into the number 12 and the word abc.
            if (j < s.size() && IsWordChar(s[j])) throw ParseError{"a number runs into a word at " + std::to_string(j)};
            t.kind = Tok::Int;
            i = j;
        } else if (IsWordStart(c)) {
            size_t j = i;
            while (j < s.size() && IsWordChar(s[j])) ++j;
            t.kind = Tok::Word;
            t.text = std::string(s.substr(i, j - i));
            i = j;
        } else {
            throw ParseError{std::string("unexpected character '") + c + "' at " + std::to_string(i)};
        }
        out.push_back(std::move(t));
    }
    // The End token lets the parser peek without a bounds check. Wherever Next could consume it,
    // the caller throws at once, so m_pos is never read past it.
    out.push_back(Token{Tok::End, {}, 0, s.size()});
    return out;
}

class Parser {
public:
    explicit Parser(std::vector<Token> tokens) : m_t(std::move(tokens)) {}

    std::unique_ptr<LobbyFilter::Node> Filter() {
        auto node = Or(0);
        // Or stops at the first token it cannot use, so leftovers such as the ')' in "a = 1)" are
        // caught here.
        if (Peek().kind != Tok::End) throw ParseError{"unexpected text at " + std::to_string(Peek().at)};
        return node;
    }

private:
    using Node = LobbyFilter::Node;
    using Op = LobbyFilter::Op;

    const Token& Peek() const { return m_t[m_pos]; }
    const Token& Next() { return m_t[m_pos++]; }
    bool PeekWord(const char* word) const { return Peek().kind == Tok::Word && SameWord(Peek().text, word); }
    static bool IsKeyword(const std::string& w) {
        return SameWord(w, "AND") || SameWord(w, "OR") || SameWord(w, "BETWEEN");
    }

    // OR binds loosest because its operands are whole AND chains: "a = 1 OR b = 2 AND c = 3"
    // becomes Or(a, And(b, c)). Chains of one operator nest to the left.
    std::unique_ptr<Node> Or(int depth) {
        auto left = And(depth);
        while (PeekWord("OR")) {
            Next();
            left = Join(Op::Or, std::move(left), And(depth));
        }
        return left;
    }

    std::unique_ptr<Node> And(int depth) {
        auto left = Primary(depth);
        while (PeekWord("AND")) {
            Next();
            left = Join(Op::And, std::move(left), Primary(depth));
        }
        return left;
    }

    static std::unique_ptr<Node> Join(Op op, std::unique_ptr<Node> l, std::unique_ptr<Node> r) {
        auto node = std::make_unique<Node>();
        node->op = op;
        node->left = std::move(l);
        node->right = std::move(r);
        return node;
    }

    std::unique_ptr<Node> Primary(int depth) {
        if (Peek().kind == Tok::LParen) {
            // Only parentheses raise the depth, so this limits how far Primary and Or can recurse
            // into each other.
            if (depth + 1 > LobbyFilter::kMaxDepth) throw ParseError{"parentheses are nested too deep"};
            Next();
            auto inner = Or(depth + 1);
            if (Peek().kind != Tok::RParen) throw ParseError{"a ')' is missing at " + std::to_string(Peek().at)};
            Next();
            return inner;
        }
        // The reference stays valid across later Next calls because m_t is not changed after
        // construction.
        const Token& key = Next();
        if (key.kind != Tok::Word || IsKeyword(key.text)) {
            throw ParseError{"a property key is expected at " + std::to_string(key.at)};
        }
        auto node = std::make_unique<Node>();
        node->key = key.text;
        if (PeekWord("BETWEEN")) {
            Next();
            node->op = Op::Between;
            node->low = LiteralValue();
            // This AND belongs to BETWEEN and is consumed here, before the And loop can see it. In
            // "a BETWEEN 1 AND 5 AND b = 2" only the second AND joins two conditions.
            if (!PeekWord("AND")) throw ParseError{"BETWEEN needs AND at " + std::to_string(Peek().at)};
            Next();
            node->high = LiteralValue();
            if (node->low.index() != node->high.index()) throw ParseError{"BETWEEN mixes a number and a string"};
            return node;
        }
        const Token& op = Next();
        if (op.kind != Tok::Op) throw ParseError{"a comparison is expected at " + std::to_string(op.at)};
        if (op.text == "=") node->op = Op::Eq;
        else if (op.text == "<>") node->op = Op::Ne;
        else if (op.text == "<") node->op = Op::Lt;
        else if (op.text == "<=") node->op = Op::Le;
        else if (op.text == ">") node->op = Op::Gt;
        else node->op = Op::Ge;
        node->low = LiteralValue();
        return node;
    }

    LobbyFilter::Literal LiteralValue() {
        const Token& t = Next();
        if (t.kind == Tok::Int) return t.number;
        if (t.kind == Tok::Str) return t.text;
        throw ParseError{"a number or a string is expected at " + std::to_string(t.at)};
    }

    std::vector<Token> m_t;
    size_t m_pos = 0;
};

// Widens the integer types to int64_t so that one comparison serves them all. Any other type gives
// none, which makes a comparison with a number false.
std::optional<int64_t> AsInteger(const Value& v) {
    if (const auto* p = std::get_if<uint8_t>(&v)) return *p;
    if (const auto* p = std::get_if<int16_t>(&v)) return *p;
    if (const auto* p = std::get_if<int32_t>(&v)) return *p;
    if (const auto* p = std::get_if<int64_t>(&v)) return *p;
    return std::nullopt;
}

// -1, 0, 1, or none when the value and the literal are not of one kind.
std::optional<int> Compare(const Value& v, const LobbyFilter::Literal& lit) {
    if (const auto* n = std::get_if<int64_t>(&lit)) {
        const auto value = AsInteger(v);
        if (!value) return std::nullopt;
        return *value < *n ? -1 : (*value > *n ? 1 : 0);
    }
    const auto* s = std::get_if<std::string>(&v);
    if (!s) return std::nullopt;
    // Strings compare by character code, with case significant, so "10" sorts before "9".
    const int c = s->compare(std::get<std::string>(lit));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool Eval(const LobbyFilter::Node& n, const Properties& props, const std::vector<std::string>& keys) {
    using Op = LobbyFilter::Op;
    if (n.op == Op::And) return Eval(*n.left, props, keys) && Eval(*n.right, props, keys);
    if (n.op == Op::Or) return Eval(*n.left, props, keys) || Eval(*n.right, props, keys);
    // A key the lobby does not list fails its comparison even when the room has that property.
    if (std::find(keys.begin(), keys.end(), n.key) == keys.end()) return false;
    auto it = props.find(n.key);
    if (it == props.end()) return false;
    const auto c = Compare(it->second, n.low);
    // A missing property or a value of another kind fails every operator, <> included: "a <> 1" is
    // false when a holds a string.
    if (!c) return false;
    switch (n.op) {
        case Op::Eq: return *c == 0;
        case Op::Ne: return *c != 0;
        case Op::Lt: return *c < 0;
        case Op::Le: return *c <= 0;
        case Op::Gt: return *c > 0;
        case Op::Ge: return *c >= 0;
        case Op::Between: {
            // Both bounds are inclusive: BETWEEN 1 AND 5 accepts 1 and 5, while BETWEEN 5 AND 1
            // accepts nothing.
            const auto h = Compare(it->second, n.high);
            return *c >= 0 && h && *h <= 0;
        }
        default: return false;
    }
}

}  // namespace

// On failure returns nullopt and fills error if it is not null; on success error is left
// untouched.
std::optional<LobbyFilter> LobbyFilter::Parse(std::string_view text, std::string* error) {
    if (text.size() > kMaxLength) {
        if (error) *error = "the filter is longer than " + std::to_string(kMaxLength) + " characters";
        return std::nullopt;
    }
    try {
        std::vector<Token> tokens = Tokenize(text);
        LobbyFilter filter;
        // Empty or blank text yields the End token alone. The root then stays null, and Matches
        // accepts every room without looking at the lobby keys.
        if (tokens.size() > 1) filter.m_root = Parser(std::move(tokens)).Filter();
        return filter;
    } catch (const ParseError& e) {
        if (error) *error = e.what;
        return std::nullopt;
    }
}

bool LobbyFilter::Matches(const Properties& props, const std::vector<std::string>& lobbyKeys) const {
    return !m_root || Eval(*m_root, props, lobbyKeys);
}

}  // namespace realtime
