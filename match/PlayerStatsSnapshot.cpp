/*
 * Turns one player's record into bytes and applies such bytes to a record again. Writing settles
 * the order of the carried weapons and the total length before the first byte goes out. Reading
 * takes two passes: ReadFrame walks the counts and length bytes and collects offsets without
 * touching a record, then Deserialize finds the player's record and overwrites it from those
 * offsets. The helpers that read numbers do no bounds checks and rely on that first pass. Once the
 * frame holds, a weapon that cannot be used is reported and skipped.
 */
#include "match/PlayerStatsSnapshot.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <variant>
#include <array>
#include <string>

#include "backend/BackendGameManager.h"
#include "backend/CatalogWeaponData.h"
#include "backend/PlayerWeaponData.h"
#include "combat/WeaponData.h"
#include "core/Ruvelle_Library.h"
#include "match/PlayerStatManager.h"
#include "match/PlayerStats.h"
#include "platform/engine/Log.h"
#include "platform/realtime/IRoomClient.h"
#include "platform/services/CrashReporter.h"

namespace {

using PlayerService::Data::PlayerWeaponData;
using Keys = Ruvelle::Ruvelle_Library::CrashReportKeys;

// Four int16 values take 8 bytes, the equipped slot and the carried count one each, so the first
// weapon entry starts at offset 10.
constexpr size_t kHeaderSize = 10;
// Three floats of 4 bytes. They follow a dropped weapon's bytes and are not counted by its length
// byte.
constexpr size_t kPositionSize = 12;

// Goes through the unsigned form so that the shift brings in zeros and no sign bits: -2 is 0xFFFE
// and is written as FE FF.
void PutInt16(std::vector<uint8_t>& out, int16_t value) {
    const auto bits = static_cast<uint16_t>(value);
    out.push_back(static_cast<uint8_t>(bits & 0xFF));
    out.push_back(static_cast<uint8_t>(bits >> 8));
}

// Writes the bit pattern, lowest byte first, so the value comes back exactly: 1.0f is 0x3F800000
// and becomes 00 00 80 3F.
void PutFloat(std::vector<uint8_t>& out, float value) {
    const auto bits = std::bit_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>((bits >> shift) & 0xFF));
}

// The caller must make sure that at + 1 is inside the data. FE FF is joined to 0xFFFE, and the
// last cast makes that -2 again.
int16_t ReadInt16(std::span<const uint8_t> data, size_t at) {
    return static_cast<int16_t>(static_cast<uint16_t>(data[at] | (data[at + 1] << 8)));
}

// Needs four readable bytes from at on. Widening to uint32_t before the shift keeps the top byte's
// shift by 24 in unsigned arithmetic.
float ReadFloat(std::span<const uint8_t> data, size_t at) {
    uint32_t bits = 0;
    for (size_t i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(data[at + i]) << (8 * i);
    return std::bit_cast<float>(bits);
}

// A weapon without a wire form stops the whole Serialize call by exception. Skipping it here would
// leave the carried count, written earlier, higher than the entries that follow.
std::array<uint8_t, WeaponWireRecord::kSize> WeaponBytes(const PlayerInventory::WeaponPtr& weapon) {
    const auto bytes = PlayerWeaponData::Serialize(weapon);
    if (!bytes) throw std::invalid_argument("a weapon of the record has no wire form");
    return *bytes;
}

// The length byte comes first because ReadFrame checks it before it steps over the entry: 1 + 12
// bytes for a weapon.
void PutWeapon(std::vector<uint8_t>& out, const PlayerInventory::WeaponPtr& weapon) {
    const auto bytes = WeaponBytes(weapon);
    out.push_back(static_cast<uint8_t>(bytes.size()));
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// The carried weapons in carrying order, then any the slot list misses.
std::vector<PlayerInventory::WeaponPtr> CarriedInOrder(const PlayerInventory& inventory) {
    std::vector<PlayerInventory::WeaponPtr> weapons;
    std::vector<SlotTypes> seen;
    for (const SlotTypes slot : inventory.CarriedSlots) {
        const auto it = inventory.CarriedWeapons.find(slot);
        // A listed slot without a weapon is passed over, so the receiver's rebuilt slot list can
        // be shorter than the sender's.
        if (it == inventory.CarriedWeapons.end() || !it->second) continue;
        // A slot listed twice counts at its first place. Written twice, its weapon would be
        // refused by Deserialize as a second one in the slot.
        if (std::find(seen.begin(), seen.end(), slot) != seen.end()) continue;
        seen.push_back(slot);
        weapons.push_back(it->second);
    }
    // These come in the map's own order, after the listed ones, and so gain a place in the
    // receiver's slot list.
    for (const auto& [slot, weapon] : inventory.CarriedWeapons) {
        if (weapon && std::find(seen.begin(), seen.end(), slot) == seen.end()) weapons.push_back(weapon);
    }
    return weapons;
}

// The equipped slot as EquippedSlot reads it, without its repair of an empty list.
SlotTypes EquippedSlotOf(const PlayerInventory& inventory) {
    if (inventory.CarriedSlots.empty()) return SlotTypes::Melee;
    const auto last = static_cast<int32_t>(inventory.CarriedSlots.size()) - 1;
    // Clamping keeps the access in range without changing the inventory: with three slots, index
    // -1 reads the first and index 5 the third.
    return inventory.CarriedSlots[static_cast<size_t>(std::clamp(inventory.EquippedSlotIndex, 0, last))];
}

// The separator also follows the last byte: 1 and 255 give "1-|-255-|-".
std::string ByteText(std::span<const uint8_t> bytes) {
    std::string text;
    for (const uint8_t b : bytes) text += std::to_string(b) + "-|-";
    return text;
}

// Where each weapon entry of a well-framed record starts; none when the frame does not hold.
struct Frame {
    std::vector<size_t> carried;  // offset of each weapon's bytes
    std::vector<size_t> dropped;
};

// Moves one cursor through the data. On failure the reason is left in problem and nothing is
// returned; problem is meaningful only in that case.
std::optional<Frame> ReadFrame(std::span<const uint8_t> data, std::string& problem) {
    // The smallest record has 11 bytes: the header and a dropped count of zero. Passing this check
    // also makes the carried count at offset 9 readable.
    if (data.size() < kHeaderSize + 1) {
        problem = "it has " + std::to_string(data.size()) + " bytes, fewer than a record's " + std::to_string(kHeaderSize + 1);
        return std::nullopt;
    }
    if (data.size() > PlayerStatsSnapshot::kMaxRecordSize) {
        problem = "it has " + std::to_string(data.size()) + " bytes, more than a record may";
        return std::nullopt;
    }
    Frame frame;
    size_t at = kHeaderSize;
    // Steps over count entries from the shared cursor. The trailer is what follows the weapon
    // without being in its length: 0 bytes for carried, 12 for dropped, so an entry moves the
    // cursor by 13 or 25.
    const auto readEntries = [&](size_t count, size_t trailer, std::vector<size_t>& starts, const char* kind) {
        for (size_t i = 0; i < count; ++i) {
            if (at >= data.size()) {
                problem = "it ends before " + std::string(kind) + " weapon " + std::to_string(i + 1) + " of " + std::to_string(count);
                return false;
            }
            const size_t length = data[at];
            if (length != PlayerStatsSnapshot::kWeaponRecordSize) {
                problem = std::string(kind) + " weapon " + std::to_string(i + 1) + " claims " + std::to_string(length) +
                          " bytes instead of " + std::to_string(PlayerStatsSnapshot::kWeaponRecordSize);
                return false;
            }
            // The subtraction cannot wrap, because at is already known to be below the size. A
            // dropped entry at offset 11 needs 1 + 12 + 12 bytes, so the data must reach at least
            // 36.
            if (data.size() - at - 1 < length + trailer) {
                problem = "it ends inside " + std::string(kind) + " weapon " + std::to_string(i + 1);
                return false;
            }
            // The stored offset is past the length byte, so Deserialize can cut out the weapon's
            // bytes directly.
            starts.push_back(at + 1);
            at += 1 + length + trailer;
        }
        return true;
    };
    if (!readEntries(data[9], 0, frame.carried, "carried")) return std::nullopt;
    // The smallest-size check covers the dropped count only for a record without carried weapons;
    // with some, their entries may have used up the data.
    if (at >= data.size()) {
        problem = "it ends before its dropped-weapon count";
        return std::nullopt;
    }
    const size_t dropped = data[at++];
    if (!readEntries(dropped, kPositionSize, frame.dropped, "dropped")) return std::nullopt;
    // The walk must end exactly at the last byte. Leftover bytes mean that the counts and the
    // content disagree, and the entry is refused.
    if (at != data.size()) {
        problem = "it has " + std::to_string(data.size() - at) + " bytes after its last weapon";
        return std::nullopt;
    }
    return frame;
}

// The team is not among the record's bytes, so it is taken from the room member's properties. An
// empty result covers no client, no such member, and a missing or unusable property, and the
// caller then keeps the team it has.
std::optional<PlayerTeam> MemberTeam(int32_t playerId) {
    const realtime::IRoomClient* client = realtime::IRoomClient::Current();
    const realtime::RoomMember* member = client ? client->FindMember(playerId) : nullptr;
    if (!member) return std::nullopt;
    const auto it = member->Props.find(Ruvelle::Ruvelle_Library::PlayerProperties::PlayerTeam);
    if (it == member->Props.end()) return std::nullopt;
    // The held type is tested before Get, so Get runs only on a property that is a byte.
    if (!std::holds_alternative<uint8_t>(it->second)) {
        engine::LogError("Member " + std::to_string(playerId) + " has a \"PlayerTeam\" that is not a byte; the team is left as it is");
        return std::nullopt;
    }
    const uint8_t team = realtime::Get<uint8_t>(it->second);
    // Checked before the cast to the enum. Spectator serves as the highest team value here, so a
    // team added above it would be refused until this bound moves too.
    if (team > static_cast<uint8_t>(PlayerTeam::Spectator)) {
        engine::LogError("Member " + std::to_string(playerId) + " has the team " + std::to_string(team) + ", which is no team");
        return std::nullopt;
    }
    return static_cast<PlayerTeam>(team);
}

// Sends the same message and bytes to the log and to the crash reporter, where name is the
// exception's name. The dropped count is added only when given, which the carried cases leave out.
void ReportWeapon(const std::string& message, std::span<const uint8_t> bytes, const char* name, std::optional<size_t> droppedCount) {
    const std::string byteText = ByteText(bytes);
    engine::LogError(message + ". Data : " + byteText);
    std::string report = message + " " + Keys::PLAYER_STATS_BYTE_DATA + ": " + byteText;
    if (droppedCount) report += std::string(" ") + Keys::PLAYER_STATS_DROPPED_WEAPON_COUNT + ": " + std::to_string(*droppedCount);
    platform::services::CrashReporter::LogCustomException(name, report, "");
}

}  // namespace

std::vector<uint8_t> PlayerStatsSnapshot::Serialize(const PlayerStats* target) {
    if (!target) throw std::invalid_argument("Player stats is null");
    const PlayerInventory& inventory = target->Inventory();
    const std::vector<PlayerInventory::WeaponPtr> carried = CarriedInOrder(inventory);
    const auto& dropped = target->DroppedWeapons();
    // Tested before anything is written. The dropped list is counted with its empty entries, so
    // the limit applies to the list and not to the entries that end up in the record.
    if (carried.size() > 255 || dropped.size() > 255) {
        throw std::length_error("the record has " + std::to_string(carried.size()) + " carried and " +
                                std::to_string(dropped.size()) + " dropped weapons; a count is one byte");
    }
    // Two carried weapons and one dropped give 10 + 26 + 1 + 25 = 62 bytes. Empty dropped entries
    // make the result shorter than this. With both counts at 255 it is 9701.
    const size_t length = kHeaderSize + carried.size() * (1 + kWeaponRecordSize) + 1 +
                          dropped.size() * (1 + kWeaponRecordSize + kPositionSize);
    if (length > kMaxRecordSize) throw std::length_error("the record would have " + std::to_string(length) + " bytes");

    std::vector<uint8_t> out;
    out.reserve(length);
    // The wire has 16 bits for the id, so an id comes back unchanged only if it fits an int16.
    PutInt16(out, static_cast<int16_t>(target->PlayerId()));
    PutInt16(out, target->Health);
    PutInt16(out, target->DeathCount);
    PutInt16(out, target->KillCount);
    out.push_back(static_cast<uint8_t>(EquippedSlotOf(inventory)));
    out.push_back(static_cast<uint8_t>(carried.size()));
    for (const auto& weapon : carried) PutWeapon(out, weapon);
    // A dropped entry without a weapon has no wire form: it is left out and the count says so.
    const size_t droppedCountAt = out.size();
    out.push_back(0);
    const auto& positions = target->DroppedWeaponsPositions();
    for (size_t i = 0; i < dropped.size(); ++i) {
        if (!dropped[i]) continue;
        PutWeapon(out, dropped[i]);
        // Weapon and position are paired by their index in the full list, so a skipped entry does
        // not shift the later pairs. A weapon without a position is sent at the origin.
        const glm::vec3 position = i < positions.size() ? positions[i] : glm::vec3(0.0f);
        PutFloat(out, position.x);
        PutFloat(out, position.y);
        PutFloat(out, position.z);
        ++out[droppedCountAt];
    }
    return out;
}

// The returned record stays in the registry. The refusals come before the first write to it, and
// from the team onwards the entry is applied piece by piece.
PlayerStats* PlayerStatsSnapshot::Deserialize(std::span<const uint8_t> data) {
    std::string problem;
    const std::optional<Frame> frame = ReadFrame(data, problem);
    if (!frame) {
        engine::LogError("A statistics snapshot entry is dropped: " + problem);
        return nullptr;
    }
    const int16_t id = ReadInt16(data, 0);
    BackendGameManager* game = BackendGameManager::Instance();
    // Asked before the registry, so an id without backend data does not reach Find.
    if (!game || !game->IsPlayerBackendDataExist(id)) {
        engine::LogWarning("A statistics snapshot entry names player " + std::to_string(id) + ", who has no backend record here; it is skipped");
        return nullptr;
    }
    PlayerStats* record = PlayerStatManager::Instance()->Find(id);
    if (!record) return nullptr;

    if (const std::optional<PlayerTeam> team = MemberTeam(id)) record->SetPlayerTeamValue(*team);
    record->Health = ReadInt16(data, 2);
    record->DeathCount = ReadInt16(data, 4);
    record->KillCount = ReadInt16(data, 6);

    PlayerInventory& inventory = record->Inventory();
    // Both containers describe the same weapons and are emptied together; the loop below refills
    // them in step, in wire order.
    inventory.CarriedWeapons.clear();
    inventory.CarriedSlots.clear();
    for (const size_t at : frame->carried) {
        const auto bytes = data.subspan(at, kWeaponRecordSize);
        const std::shared_ptr<PlayerWeaponData> weapon = PlayerWeaponData::Deserialize(bytes);
        // The slot is not on the wire and must come from the catalog, so a weapon that can be read
        // but has no catalog data is as unusable as an unreadable one.
        const auto& catalog = weapon ? weapon->CatalogWeapon() : nullptr;
        if (!catalog || !catalog->WeaponData) {
            ReportWeapon("A carried weapon of player " + std::to_string(id) + " cannot be read", bytes, Keys::PLAYER_STATS_INVENTORY,
                         std::nullopt);
            continue;
        }
        const SlotTypes slot = catalog->WeaponData->SlotType();
        // The first weapon of a slot wins. This keeps CarriedSlots free of duplicates and as long
        // as CarriedWeapons.
        if (inventory.CarriedWeapons.contains(slot)) {
            ReportWeapon("Player " + std::to_string(id) + " carries a second weapon in one slot", bytes, Keys::PLAYER_STATS_INVENTORY,
                         std::nullopt);
            continue;
        }
        inventory.CarriedWeapons[slot] = weapon;
        inventory.CarriedSlots.push_back(slot);
    }
    // Applied after the weapons, when the slot list is complete. The value is checked against
    // Special, taken as the highest slot, before the cast; a higher one is logged and the rest of
    // the entry still applies.
    const uint8_t equipped = data[8];
    if (equipped <= static_cast<uint8_t>(SlotTypes::Special)) {
        inventory.SetEquippedSlot(static_cast<SlotTypes>(equipped));
    } else {
        engine::LogError("Player " + std::to_string(id) + " has the equipped slot " + std::to_string(equipped) + ", which is no slot");
    }

    for (const size_t at : frame->dropped) {
        const auto bytes = data.subspan(at, kWeaponRecordSize);
        // The position starts right after the weapon's 12 bytes, so x, y and z are at offsets 12,
        // 16 and 20 from at. ReadFrame has already made sure they exist.
        const glm::vec3 position(ReadFloat(data, at + kWeaponRecordSize), ReadFloat(data, at + kWeaponRecordSize + 4),
                                 ReadFloat(data, at + kWeaponRecordSize + 8));
        const std::shared_ptr<PlayerWeaponData> weapon = PlayerWeaponData::Deserialize(bytes);
        // Any four bytes form a float, including infinity and NaN, so a position is accepted only
        // if its three parts are finite.
        const bool placeable = std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z);
        if (!weapon || !placeable) {
            ReportWeapon("A dropped weapon of player " + std::to_string(id) + (weapon ? " has no place in the world" : " cannot be read"),
                         data.subspan(at, kWeaponRecordSize + kPositionSize), Keys::PLAYER_STATS_DROPPED_WEAPON,
                         frame->dropped.size());
            continue;
        }
        record->AddDroppedWeapon(weapon, position);
    }
    return record;
}
