/*
 * Turns a Frame into bytes and back. A frame is its kind byte followed by the fields that FieldsOf
 * lists for that kind, with no field tags, so Encode and DecodeInto must go through the fields in
 * the same order. Writer and Reader check each size before they touch the buffer and throw
 * Overflow or Malformed, which Encode and DecodeInto catch and turn into a false result. Values
 * carry a type tag of their own and are handled by PutValue and GetValueOf, which must agree on
 * every tag. ValueBytes and the property functions predict encoded sizes without encoding.
 */
#include "platform/realtime/FrameCodec.h"

#include <bit>
#include <cstring>
#include <stdexcept>
#include <type_traits>

namespace realtime {
namespace {

// The bits only say which fields are present; their place in the frame comes from the order of the
// checks in Encode and DecodeInto.
enum Field : uint16_t {
    kMemberId = 1 << 0,
    kOther = 1 << 1,
    kFlags = 1 << 2,
    kSenderWasMaster = 1 << 3,
    kTime = 1 << 4,
    kText = 1 << 5,
    kOptions = 1 << 6,
    kBatch = 1 << 7,
    kValues = 1 << 8,
    kMembers = 1 << 9,
    // Not 0, because kinds such as LeaveRoom are known and carry no fields. No real mask can equal
    // it, as only the ten lowest bits are used.
    kUnknown = 0xFFFF,
};

// The one table that both directions read. Adding or removing a field here changes the layout of
// that kind, so both ends of a link must change together. A Probe, for example, is 5 bytes: the
// kind and the four of Other.
uint16_t FieldsOf(uint8_t kind) {
    switch (static_cast<FrameKind>(kind)) {
        case FrameKind::Connect: return kFlags | kText | kValues;
        case FrameKind::CreateRoom: return kFlags | kText | kOptions | kBatch | kMembers;
        case FrameKind::JoinRoom: return kText | kMembers;
        case FrameKind::JoinRandomRoom: return kText | kMembers;
        case FrameKind::LeaveRoom: return 0;
        case FrameKind::SetRoomProperties: return kBatch;
        case FrameKind::SetMemberProperties: return kBatch;
        case FrameKind::SetRoomFlags: return kFlags;
        case FrameKind::SendCall: return kMemberId | kOther | kFlags | kText | kValues;
        case FrameKind::RemoveKeptCalls: return 0;
        case FrameKind::SendStream: return kOther | kValues;
        case FrameKind::SetMaster: return kMemberId;
        case FrameKind::ProbeReply: return kOther;
        case FrameKind::Disconnect: return 0;
        case FrameKind::LobbyJoined: return kText;
        case FrameKind::Joined: return kMemberId | kOther | kFlags | kText | kOptions | kBatch | kMembers;
        case FrameKind::OperationFailed: return kOther | kFlags | kText;
        case FrameKind::Left: return 0;
        case FrameKind::MemberJoined: return kMemberId | kBatch;
        case FrameKind::MemberLeft: return kMemberId | kOther;
        case FrameKind::MasterChanged: return kMemberId;
        case FrameKind::RoomPropertiesChanged: return kMemberId | kBatch;
        case FrameKind::MemberPropertiesChanged: return kMemberId | kBatch;
        case FrameKind::RoomFlagsChanged: return kFlags;
        case FrameKind::Call: return kMemberId | kOther | kSenderWasMaster | kTime | kText | kValues;
        case FrameKind::Stream: return kMemberId | kOther | kTime | kValues;
        case FrameKind::Probe: return kOther;
        case FrameKind::RoundTrip: return kOther;
        case FrameKind::TimeSync: return kTime;
        case FrameKind::Error: return kText;
        case FrameKind::Disconnected: return kText;
        case FrameKind::RoomList: return kMemberId | kOther | kValues | kMembers;
        case FrameKind::MemberRoundTrip: return kMemberId | kOther;
    }
    return kUnknown;
}

// Thrown by Writer when a size limit is passed, and caught in Encode.
struct Overflow {};

// Appends to a buffer it does not own, so the buffer must outlive it. Put and Raw both call Grow
// before inserting, which keeps the output within kMaxFrameSize at every step.
class Writer {
public:
    explicit Writer(Bytes& out) : m_out(out) {}
    template <class T>
    void Put(T value) {
        static_assert(std::is_trivially_copyable_v<T>);
        if constexpr (std::endian::native != std::endian::little && sizeof(T) > 1) {
            // Numbers are copied as they lie in memory, so the format is little-endian. The
            // condition depends on T, so it fails only when a multi-byte type is really written on
            // another kind of host.
            static_assert(sizeof(T) == 0, "little-endian hosts only");
        }
        const auto* p = reinterpret_cast<const uint8_t*>(&value);
        Grow(sizeof(T));
        m_out.insert(m_out.end(), p, p + sizeof(T));
    }
    void Count(size_t n) {
        if (n > FrameCodec::kMaxEntries) throw Overflow{};
        // The cast loses nothing only as long as kMaxEntries fits in 16 bits.
        Put(static_cast<uint16_t>(n));
    }
    // The length goes out as 16 bits, so a limit passed here must not be above 65535.
    void Text(const std::string& text, size_t limit) {
        if (text.size() > limit) throw Overflow{};
        Put(static_cast<uint16_t>(text.size()));
        Raw(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }
    void Blob(const Bytes& bytes) {
        // Checked before the cast, so a size beyond 32 bits cannot wrap to a small one.
        if (bytes.size() > FrameCodec::kMaxFrameSize) throw Overflow{};
        Put(static_cast<uint32_t>(bytes.size()));
        Raw(bytes.data(), bytes.size());
    }
    void Raw(const uint8_t* p, size_t n) {
        Grow(n);
        m_out.insert(m_out.end(), p, p + n);
    }

private:
    void Grow(size_t n) {
        if (m_out.size() + n > FrameCodec::kMaxFrameSize) throw Overflow{};
    }
    Bytes& m_out;
};

// Keeps only the pointer, so what must be a string literal or something else that outlives the
// throw.
struct Malformed {
    const char* what;
};

// Reads through a span without copying, so the input must outlive it. Each read passes Need before
// m_pos moves, so m_pos stays within the input and Remaining cannot wrap below zero.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> in) : m_in(in) {}
    template <class T>
    T Get() {
        static_assert(std::is_trivially_copyable_v<T>);
        Need(sizeof(T), "cut short");
        T value;
        // Fields follow each other without padding, so a number may start at any address; copying
        // the bytes avoids an unaligned read.
        std::memcpy(&value, m_in.data() + m_pos, sizeof(T));
        m_pos += sizeof(T);
        return value;
    }
    bool Bool() {
        const uint8_t b = Get<uint8_t>();
        // Accepting only 0 and 1 leaves each bool a single encoding.
        if (b > 1) throw Malformed{"a bool is neither 0 nor 1"};
        return b == 1;
    }
    // Each entry takes at least minBytes, so a count the input cannot hold is refused before any allocation.
    size_t Count(size_t minBytes) {
        const size_t n = Get<uint16_t>();
        if (n > FrameCodec::kMaxEntries) throw Malformed{"too many entries"};
        // With 60 bytes left and minBytes 6, a count of 10 passes and 11 is refused.
        if (n * minBytes > Remaining()) throw Malformed{"a count is larger than the frame"};
        return n;
    }
    std::string Text(size_t limit) {
        std::string text;
        TextInto(text, limit);
        return text;
    }
    // Into a string that keeps its room from frame to frame.
    void TextInto(std::string& text, size_t limit) {
        const size_t n = Get<uint16_t>();
        if (n > limit) throw Malformed{"a text is over its limit"};
        Need(n, "cut short in a text");
        text.assign(reinterpret_cast<const char*>(m_in.data() + m_pos), n);
        m_pos += n;
    }
    Bytes Blob() {
        Bytes bytes;
        BlobInto(bytes);
        return bytes;
    }
    void BlobInto(Bytes& bytes) {
        const size_t n = Get<uint32_t>();
        // The length may claim up to 4 GB, so it is held against the bytes left before assign
        // reserves memory.
        Need(n, "cut short in a byte array");
        bytes.assign(m_in.begin() + static_cast<std::ptrdiff_t>(m_pos), m_in.begin() + static_cast<std::ptrdiff_t>(m_pos + n));
        m_pos += n;
    }
    size_t Remaining() const { return m_in.size() - m_pos; }

private:
    void Need(size_t n, const char* what) const {
        // Compares with what is left instead of adding n to m_pos, a sum that a huge n could
        // overflow.
        if (n > Remaining()) throw Malformed{what};
    }
    std::span<const uint8_t> m_in;
    size_t m_pos = 0;
};

void PutValue(Writer& w, const Value& value) {
    // The tag is the position of the type in the Value variant, so the order of its types is part
    // of the format: moving one, or inserting one before the end, shifts the tags that GetValueOf
    // expects.
    w.Put(static_cast<uint8_t>(value.index()));
    std::visit(
        [&w](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
            } else if constexpr (std::is_same_v<T, bool>) {
                // Comes before the arithmetic branch, which would also match bool, and writes
                // exactly the 0 or 1 that Reader::Bool accepts.
                w.Put(static_cast<uint8_t>(v ? 1 : 0));
            } else if constexpr (std::is_arithmetic_v<T>) {
                // Written at the type's own width, so an int16_t takes 2 bytes after its tag and a
                // double 8.
                w.Put(v);
            } else if constexpr (std::is_same_v<T, std::string>) {
                w.Text(v, FrameCodec::kMaxTextLength);
            } else if constexpr (std::is_same_v<T, glm::vec3>) {
                w.Put(v.x), w.Put(v.y), w.Put(v.z);
            } else if constexpr (std::is_same_v<T, glm::quat>) {
                // Written by name as x, y, z, w, so the order in which glm stores the parts has no
                // influence.
                w.Put(v.x), w.Put(v.y), w.Put(v.z), w.Put(v.w);
            } else if constexpr (std::is_same_v<T, Bytes>) {
                w.Blob(v);
            } else if constexpr (std::is_same_v<T, std::vector<Bytes>>) {
                w.Count(v.size());
                for (const Bytes& b : v) w.Blob(b);
            } else if constexpr (std::is_same_v<T, std::vector<float>>) {
                w.Count(v.size());
                for (float f : v) w.Put(f);
            } else if constexpr (std::is_same_v<T, CustomValue>) {
                w.Put(v.code);
                w.Blob(v.data);
            }
        },
        value);
}

// The value that follows its type tag.
Value GetValueOf(Reader& r, uint8_t tag) {
    switch (tag) {
        case 0: return std::monostate{};
        case 1: return r.Get<uint8_t>();
        case 2: return r.Bool();
        case 3: return r.Get<int16_t>();
        case 4: return r.Get<int32_t>();
        case 5: return r.Get<int64_t>();
        case 6: return r.Get<float>();
        case 7: return r.Get<double>();
        case 8: return r.Text(FrameCodec::kMaxTextLength);
        case 9: {
            // Read into locals first because declarations run from left to right, while the order
            // in which a call's arguments are evaluated is not fixed.
            const float x = r.Get<float>(), y = r.Get<float>(), z = r.Get<float>();
            return glm::vec3(x, y, z);
        }
        case 10: {
            const float x = r.Get<float>(), y = r.Get<float>(), z = r.Get<float>(), w = r.Get<float>();
            // This glm constructor takes w first, although w comes last in the frame.
            return glm::quat(w, x, y, z);
        }
        case 11: return r.Blob();
        case 12: {
            // The smallest entry is an empty byte array, which still takes its 4 length bytes.
            std::vector<Bytes> list(r.Count(4));
            for (Bytes& b : list) b = r.Blob();
            return list;
        }
        case 13: {
            std::vector<float> list(r.Count(4));
            for (float& f : list) f = r.Get<float>();
            return list;
        }
        case 14: {
            CustomValue custom;
            custom.code = r.Get<uint8_t>();
            custom.data = r.Blob();
            return custom;
        }
        default: throw Malformed{"unknown value type"};
    }
}

Value GetValue(Reader& r) { return GetValueOf(r, r.Get<uint8_t>()); }

// Into a value that keeps its room from frame to frame: a text, byte array or custom value read
// where one was.
void GetValueInto(Reader& r, Value& value) {
    // The three tags tested below must match the string, Bytes and CustomValue cases of
    // GetValueOf. If the old value has another type, it is replaced as a whole.
    const auto tag = r.Get<uint8_t>();
    if (auto* text = std::get_if<std::string>(&value); text && tag == 8) {
        r.TextInto(*text, FrameCodec::kMaxTextLength);
    } else if (auto* bytes = std::get_if<Bytes>(&value); bytes && tag == 11) {
        r.BlobInto(*bytes);
    } else if (auto* custom = std::get_if<CustomValue>(&value); custom && tag == 14) {
        custom->code = r.Get<uint8_t>();
        r.BlobInto(custom->data);
    } else {
        value = GetValueOf(r, tag);
    }
}

// Entries keep their order and a key may appear more than once, unlike in GetProperties, which
// refuses a repeated key.
void PutBatch(Writer& w, const PropertyBatch& batch) {
    w.Count(batch.size());
    for (const auto& [key, value] : batch) {
        w.Text(key, FrameCodec::kMaxKeyLength);
        PutValue(w, value);
    }
}

// Into a batch whose keys keep their room from frame to frame.
void GetBatchInto(Reader& r, PropertyBatch& batch) {
    // The smallest entry takes 3 bytes: 2 for the length of an empty key and 1 for the tag of an
    // empty value. Entries kept by resize still hold the last frame's data until the loop
    // overwrites them.
    batch.resize(r.Count(3));
    for (auto& [key, value] : batch) {
        r.TextInto(key, FrameCodec::kMaxKeyLength);
        GetValueInto(r, value);
    }
}

void PutProperties(Writer& w, const Properties& props) {
    w.Count(props.size());
    for (const auto& [key, value] : props) {
        w.Text(key, FrameCodec::kMaxKeyLength);
        PutValue(w, value);
    }
}

Properties GetProperties(Reader& r) {
    const size_t n = r.Count(3);
    Properties props;
    for (size_t i = 0; i < n; ++i) {
        std::string key = r.Text(FrameCodec::kMaxKeyLength);
        Value value = GetValue(r);
        // Properties holds one value per key, so without this check a repeat would be dropped
        // silently and the result would not match what was sent.
        if (!props.emplace(std::move(key), std::move(value)).second) throw Malformed{"a key is given twice"};
    }
    return props;
}

}  // namespace

bool FrameCodec::IsKnownKind(uint8_t kind) { return FieldsOf(kind) != kUnknown; }

// Must mirror PutValue branch by branch, since nothing ties the two together. The leading 1 is the
// tag: the text "abc" takes 1 + 2 + 3 = 6 bytes and a vec3 takes 13.
size_t FrameCodec::ValueBytes(const Value& value) {
    return 1 + std::visit(
                   [](const auto& v) -> size_t {
                       using T = std::decay_t<decltype(v)>;
                       if constexpr (std::is_same_v<T, std::monostate>) return 0;
                       else if constexpr (std::is_same_v<T, bool>) return 1;
                       else if constexpr (std::is_arithmetic_v<T>) return sizeof(T);
                       else if constexpr (std::is_same_v<T, std::string>) return 2 + v.size();
                       else if constexpr (std::is_same_v<T, glm::vec3>) return 12;
                       else if constexpr (std::is_same_v<T, glm::quat>) return 16;
                       else if constexpr (std::is_same_v<T, Bytes>) return 4 + v.size();
                       else if constexpr (std::is_same_v<T, std::vector<Bytes>>) {
                           size_t n = 2;
                           for (const Bytes& b : v) n += 4 + b.size();
                           return n;
                       } else if constexpr (std::is_same_v<T, std::vector<float>>) return 2 + 4 * v.size();
                       else if constexpr (std::is_same_v<T, CustomValue>) return 1 + 4 + v.data.size();
                   },
                   value);
}

// Counts the entries only, without the 2-byte count that PutProperties writes before them. A key
// "hp" with an int32_t takes 2 + 2 + 1 + 4 = 9.
size_t FrameCodec::PropertyBytes(const Properties& props) {
    size_t n = 0;
    for (const auto& [key, value] : props) n += 2 + key.size() + ValueBytes(value);
    return n;
}

// Gives the size the properties would have once the batch is applied, without changing them. If
// "hp" holds an int32_t (9 bytes) and the batch sets it to an int64_t, the result is 9 - 9 + 13 =
// 13; an empty value counts as removal and gives 0.
size_t FrameCodec::PropertyBytesAfter(const Properties& props, const PropertyBatch& batch) {
    // A batch of a few keys, as the game writes them, is weighed against the properties in place:
    // each key counts once, at its last entry. A longer one is applied to a copy.
    constexpr size_t kWeighedInPlace = 16;
    if (batch.size() > kWeighedInPlace) {
        Properties after = props;
        ApplyBatch(after, batch);
        return PropertyBytes(after);
    }
    const auto entryBytes = [](const std::string& key, const Value& value) { return 2 + key.size() + ValueBytes(value); };
    size_t bytes = PropertyBytes(props);
    for (size_t i = 0; i < batch.size(); ++i) {
        const auto& [key, value] = batch[i];
        bool last = true;
        // Looks for a later entry with the same key. Only the last one may count, or the old value
        // would be subtracted twice. The search grows with the square of the batch size, which the
        // limit of 16 keeps small.
        for (size_t j = i + 1; j < batch.size() && last; ++j) last = batch[j].first != key;
        if (!last) continue;
        if (const auto old = props.find(key); old != props.end()) bytes -= entryBytes(key, old->second);
        if (!std::holds_alternative<std::monostate>(value)) bytes += entryBytes(key, value);
    }
    return bytes;
}

// Replaces what out held but lets it keep its memory for the next frame. On an unknown kind or an
// exceeded limit it returns false and leaves out empty, so half a frame is not left behind.
bool FrameCodec::Encode(const Frame& f, Bytes& out) {
    out.clear();
    const uint16_t fields = FieldsOf(static_cast<uint8_t>(f.Kind));
    if (fields == kUnknown) return false;
    Writer w(out);
    try {
        w.Put(static_cast<uint8_t>(f.Kind));
        if (fields & kMemberId) w.Put(f.MemberId);
        if (fields & kOther) w.Put(f.Other);
        if (fields & kFlags) w.Put(f.Flags);
        if (fields & kSenderWasMaster) w.Put(static_cast<uint8_t>(f.SenderWasMaster ? 1 : 0));
        if (fields & kTime) w.Put(f.Time);
        if (fields & kText) w.Text(f.Text, kMaxTextLength);
        if (fields & kOptions) {
            // Put writes as many bytes as the member's type has, and DecodeInto reads one here, so
            // MaxPlayers must stay one byte wide.
            w.Put(f.Options.MaxPlayers);
            // Three switches share one byte: an open, visible room without cleanup is 1 + 2 = 3.
            w.Put(static_cast<uint8_t>((f.Options.IsOpen ? 1 : 0) | (f.Options.IsVisible ? 2 : 0) |
                                       (f.Options.CleanupCacheOnLeave ? 4 : 0)));
            w.Count(f.Options.LobbyKeys.size());
            for (const std::string& key : f.Options.LobbyKeys) w.Text(key, kMaxKeyLength);
        }
        if (fields & kBatch) PutBatch(w, f.Batch);
        if (fields & kValues) {
            w.Count(f.Values.size());
            for (const Value& v : f.Values) PutValue(w, v);
        }
        if (fields & kMembers) {
            w.Count(f.Members.size());
            for (const MemberRecord& m : f.Members) {
                w.Put(m.Id);
                PutProperties(w, m.Props);
            }
        }
    } catch (const Overflow&) {
        out.clear();
        return false;
    }
    return true;
}

std::optional<Frame> FrameCodec::Decode(std::span<const uint8_t> bytes, std::string* error) {
    Frame f;
    if (!DecodeInto(bytes, f, error)) return std::nullopt;
    return f;
}

// Decodes into a frame the caller may use again and again. On false, f may be partly overwritten
// and its contents should not be used; error, if given, is written only on failure.
bool FrameCodec::DecodeInto(std::span<const uint8_t> bytes, Frame& f, std::string* error) {
    auto fail = [error](std::string text) {
        if (error) *error = std::move(text);
        return false;
    };
    if (bytes.empty()) return fail("empty frame");
    if (bytes.size() > kMaxFrameSize) return fail("frame of " + std::to_string(bytes.size()) + " bytes is over the limit");
    const uint16_t fields = FieldsOf(bytes[0]);
    if (fields == kUnknown) return fail("unknown frame kind " + std::to_string(bytes[0]));
    Reader r(bytes.subspan(1));
    // Every field as a fresh frame has it; the texts and lists keep their room.
    f.Kind = static_cast<FrameKind>(bytes[0]);
    // Fields this kind does not carry must read as defaults, or values of the previous frame would
    // show through.
    f.MemberId = 0;
    f.Other = 0;
    f.Flags = 0;
    f.SenderWasMaster = false;
    f.Time = 0.0;
    f.Text.clear();
    if (f.Options != RoomOptions{}) f.Options = RoomOptions{};
    // When the kind carries a batch or values, the old entries stay, because GetBatchInto and
    // GetValueInto reuse their memory.
    if (!(fields & kBatch)) f.Batch.clear();
    if (!(fields & kValues)) f.Values.clear();
    f.Members.clear();
    try {
        if (fields & kMemberId) f.MemberId = r.Get<int32_t>();
        if (fields & kOther) f.Other = r.Get<int32_t>();
        if (fields & kFlags) f.Flags = r.Get<uint8_t>();
        if (fields & kSenderWasMaster) f.SenderWasMaster = r.Bool();
        if (fields & kTime) f.Time = r.Get<double>();
        if (fields & kText) r.TextInto(f.Text, kMaxTextLength);
        if (fields & kOptions) {
            f.Options.MaxPlayers = r.Get<uint8_t>();
            const uint8_t flags = r.Get<uint8_t>();
            // Only bits 1, 2 and 4 have a meaning, so 7 is the highest value Encode can write.
            if (flags > 7) throw Malformed{"unknown room option flags"};
            f.Options.IsOpen = flags & 1;
            f.Options.IsVisible = flags & 2;
            f.Options.CleanupCacheOnLeave = flags & 4;
            // Each key takes at least its 2 length bytes.
            f.Options.LobbyKeys.resize(r.Count(2));
            for (std::string& key : f.Options.LobbyKeys) key = r.Text(kMaxKeyLength);
        }
        if (fields & kBatch) GetBatchInto(r, f.Batch);
        if (fields & kValues) {
            // An empty value is its tag alone, so one byte is the least an entry can take.
            f.Values.resize(r.Count(1));
            for (Value& v : f.Values) GetValueInto(r, v);
        }
        if (fields & kMembers) {
            // The smallest record is 6 bytes: 4 for the id and 2 for a property count of zero.
            f.Members.resize(r.Count(6));
            for (MemberRecord& m : f.Members) {
                m.Id = r.Get<int32_t>();
                m.Props = GetProperties(r);
            }
        }
    } catch (const Malformed& m) {
        return fail(std::string("malformed frame: ") + m.what);
    }
    // Bytes left over mean that the sender used another layout for this kind, so the frame is
    // refused even though every field could be read.
    if (r.Remaining() != 0) return fail("malformed frame: " + std::to_string(r.Remaining()) + " bytes after its fields");
    return true;
}

}  // namespace realtime
