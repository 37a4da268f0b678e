#pragma once
// The byte form of one player's per-match record in the late-join statistics snapshot, which the
// master sends a joiner (all integers and floats little-endian):
//
//   0  player id (int16)    2  health (int16)    4  deaths (int16)    6  kills (int16)
//   8  equipped slot (byte) 9  n carried weapons (byte)
//  10  n times: length L (byte, 12), L bytes of the weapon record
//      m dropped weapons (byte), then m times: L, L bytes of the weapon record, x, y, z (float)
//
// The bytes come from another client: Deserialize checks the whole frame before it touches any
// record, so a short, long or badly counted entry changes nothing (logged). A well-framed weapon
// that cannot be read is skipped and the rest of the entry still applies.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class PlayerStats;

class PlayerStatsSnapshot {
public:
    // The weapon record's size; any other length byte makes the entry badly counted.
    static constexpr size_t kWeaponRecordSize = 12;
    // Offsets inside a record are 16-bit signed on the wire.
    static constexpr size_t kMaxRecordSize = 32767;

    // The record's bytes. Throws std::invalid_argument without a target, and std::length_error
    // when the counts do not fit their bytes (more than 255 weapons) or the record its limit.
    static std::vector<uint8_t> Serialize(const PlayerStats* target);
    // Fills the registry's record of the entry's player (made when missing) and returns it; none
    // (logged) when the entry is not well framed, names a player without a backend record here,
    // or the registry has no room for him.
    static PlayerStats* Deserialize(std::span<const uint8_t> data);
};
