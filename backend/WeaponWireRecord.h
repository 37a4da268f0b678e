#pragma once
// The 12-byte form in which a weapon instance travels between clients (room-service custom type
// 255, and the late-join statistics snapshot):
//
//   offset 0  weapon id        1 byte
//          1  level            1 byte
//          2  skin id          1 byte
//          3  the value 2      1 byte (the size of the owner id; ignored when read)
//          4  rounds in clip   1 byte (low 8 bits)
//          5  spare rounds     1 byte (low 8 bits)
//          6  owner id         int16, little-endian
//          8  instance id      int16, little-endian
//         10  wielder id       int16, little-endian
//
// Encode and Decode are pure: names, backend ids, the unique id and the catalog links do not
// travel; PlayerWeaponData rebuilds them.
#include <array>
#include <cstdint>
#include <optional>
#include <span>

class WeaponWireRecord {
public:
    static constexpr size_t kSize = 12;
    static constexpr uint8_t kCustomTypeCode = 255;

    uint8_t WeaponId = 0;
    uint8_t Level = 0;
    uint8_t SkinId = 0;
    uint8_t AmmoInClip = 0;
    uint8_t OwnedAmmo = 0;
    int16_t OwnerId = 0;
    int16_t InstanceId = 0;
    int16_t WielderId = 0;

    std::array<uint8_t, kSize> Encode() const;
    // The first 12 bytes of the buffer; none when it is shorter.
    static std::optional<WeaponWireRecord> Decode(std::span<const uint8_t> bytes);
};
