#pragma once
// The one byte form of every frame between a room client and the server, also in process, so the
// same frames can travel over a socket. Little-endian; a frame is its kind byte and then the
// kind's fields in a fixed order.
//
// Decode treats its input as outside input: a frame that is empty, over kMaxFrameSize, of an
// unknown kind, cut short, longer than its fields, or over one of the limits below gives no frame
// and an error text; it never reads past the input and never allocates more than the input could
// hold.
#include "platform/realtime/Frame.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace realtime {

class FrameCodec {
public:
    static constexpr size_t kMaxFrameSize = 64 * 1024;
    static constexpr size_t kMaxTextLength = 4096;
    static constexpr size_t kMaxKeyLength = 64;
    static constexpr size_t kMaxEntries = 1024;  // properties, values, members or array items in one field

    // Appends the frame to out (cleared first). False, with out empty, when the frame cannot be
    // encoded within the limits (the caller logs it; nothing is sent).
    static bool Encode(const Frame& frame, Bytes& out);
    static std::optional<Frame> Decode(std::span<const uint8_t> bytes, std::string* error = nullptr);
    // Decode into a frame that is reused from frame to frame, so its texts and lists keep their
    // room. False on a bad frame, as Decode gives none; the frame's fields are then unspecified.
    static bool DecodeInto(std::span<const uint8_t> bytes, Frame& frame, std::string* error = nullptr);

    static bool IsKnownKind(uint8_t kind);
    // What a value, or properties as a batch, take on the wire; no limit applies.
    static size_t ValueBytes(const Value& value);
    static size_t PropertyBytes(const Properties& props);
    // PropertyBytes of props once the batch is applied, without applying it.
    static size_t PropertyBytesAfter(const Properties& props, const PropertyBatch& batch);
};

}  // namespace realtime
