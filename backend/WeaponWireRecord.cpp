/*
 * Packs a weapon record into a fixed byte array and reads it back. Encode and Decode must use the
 * same offsets, and the two int16 helpers fix the byte order whatever the machine's own.
 */
#include "backend/WeaponWireRecord.h"

namespace {

constexpr uint8_t kOwnerIdSize = 2;

// Going through uint16_t keeps the shift free of sign bits: -2 becomes 0xFFFE, stored as FE then
// FF.
void PutInt16(std::array<uint8_t, WeaponWireRecord::kSize>& bytes, size_t offset, int16_t value) {
    const auto bits = static_cast<uint16_t>(value);
    bytes[offset] = static_cast<uint8_t>(bits & 0xFFu);
    bytes[offset + 1] = static_cast<uint8_t>(bits >> 8);
}

int16_t GetInt16(std::span<const uint8_t> bytes, size_t offset) {
    // The inverse of PutInt16: FE, FF joins to 0xFFFE, and the cast to int16_t restores -2.
    return static_cast<int16_t>(static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8)));
}

}  // namespace

std::array<uint8_t, WeaponWireRecord::kSize> WeaponWireRecord::Encode() const {
    std::array<uint8_t, kSize> bytes{};
    bytes[0] = WeaponId;
    bytes[1] = Level;
    bytes[2] = SkinId;
    bytes[3] = kOwnerIdSize;
    bytes[4] = AmmoInClip;
    bytes[5] = OwnedAmmo;
    PutInt16(bytes, 6, OwnerId);
    PutInt16(bytes, 8, InstanceId);
    PutInt16(bytes, 10, WielderId);
    return bytes;
}

std::optional<WeaponWireRecord> WeaponWireRecord::Decode(std::span<const uint8_t> bytes) {
    // The highest index read below is 11, so this one check covers every access; bytes past the
    // twelfth are ignored.
    if (bytes.size() < kSize) return std::nullopt;
    WeaponWireRecord record;
    record.OwnerId = GetInt16(bytes, 6);
    record.InstanceId = GetInt16(bytes, 8);
    record.WielderId = GetInt16(bytes, 10);
    record.WeaponId = bytes[0];
    record.Level = bytes[1];
    record.SkinId = bytes[2];
    record.AmmoInClip = bytes[4];
    record.OwnedAmmo = bytes[5];
    return record;
}
