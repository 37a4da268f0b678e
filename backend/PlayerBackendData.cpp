/*
 * Fills and edits one player's record from values the backend delivered. Steps that can refuse
 * their input read and check it into locals first and write the fields afterwards, so input that
 * throws leaves the record as it was. Weapons are kept twice, in a table by weapon id and in a
 * list, and both hold the same shared instances. The name and id set by InitializePlayerInfo are
 * copied into the owners that EditWeaponInventoryDirectly makes, so they have to be set before it
 * runs.
 */
#include "backend/PlayerBackendData.h"

#include <set>
#include <stdexcept>
#include <utility>

#include "backend/CatalogSkinData.h"
#include "backend/ChestData.h"
#include "backend/DecimalText.h"
#include "backend/Keys.h"
#include "backend/OwnerProfile.h"
#include "backend/PlayerWeaponData.h"
#include "platform/engine/Log.h"
#include "platform/engine/Utf8.h"

namespace PlayerService::Data {

namespace {

// Accepted country numbers run from 0 to 248.
constexpr int32_t kCountryCount = 249;

// The length in bytes of the UTF-8 sequence starting with this byte, and the UTF-16 units of its
// character; a byte that cannot start a well-formed sequence counts as one byte and one unit.
void Measure(const std::string& text, size_t at, size_t& bytes, size_t& units) {
    const engine::Utf8::Sequence sequence = engine::Utf8::Decode(text, at);
    // Counting a malformed byte as one byte keeps the loop in CutToUtf16Units moving forward
    // through broken text.
    bytes = sequence.IsWellFormed() ? sequence.length : 1;
    units = bytes == 4 ? 2 : 1;  // characters beyond the basic plane take a surrogate pair
}

// The first maxUnits UTF-16 units of the text; a surrogate pair that would be split is dropped
// whole, since half of it is not a character.
std::string CutToUtf16Units(const std::string& text, size_t maxUnits) {
    size_t at = 0;
    size_t units = 0;
    while (at < text.size()) {
        size_t bytes = 0;
        size_t charUnits = 0;
        Measure(text, at, bytes, charUnits);
        // With 9 units counted and a limit of 10, a four-byte emoji needs 2 more; 11 is over the
        // limit, so the text ends after 9 units.
        if (units + charUnits > maxUnits) break;
        units += charUnits;
        at += bytes;
    }
    return text.substr(0, at);
}

// The result points into the table, so it is valid only while that entry stays there. Null means
// the key is absent, which differs from a stored empty value.
const std::string* ValueOf(const std::map<std::string, platform::backend::UserDataRecord>& table, const char* key) {
    const auto it = table.find(key);
    return it == table.end() ? nullptr : &it->second.Value;
}

}  // namespace

PlayerBackendData::PlayerBackendData(std::string backendId) : m_id(std::move(backendId)) {}
PlayerBackendData::~PlayerBackendData() = default;

void PlayerBackendData::InitializePlayerInfo(std::string id, std::string createdTime, std::string userName,
                                             std::string displayName, std::string avatarUrl, uint8_t level,
                                             int32_t experience, int32_t totalKillCount, int32_t totalDeathCount,
                                             int32_t totalRoundCount, int32_t elo, bool had2400Elo) {
    m_id = std::move(id);
    m_createdTime = std::move(createdTime);
    m_userName = std::move(userName);
    m_displayName = CutToUtf16Units(displayName, kDisplayNameLength);
    m_avatarUrl = std::move(avatarUrl);
    m_level = level;
    m_experience = experience;
    m_totalKillCount = totalKillCount;
    m_totalDeathCount = totalDeathCount;
    m_totalRoundCount = totalRoundCount;
    m_elo = elo;
    m_had2400Elo = had2400Elo;
}

void PlayerBackendData::AddWeaponToInventory(const std::string& weaponIdText, std::shared_ptr<PlayerWeaponData> instance) {
    const uint8_t weaponId = DecimalText::ToByte(weaponIdText, "The weapon id");
    // The table copies the pointer before the list takes it over. In the opposite order the table
    // would store an empty pointer.
    _weapons.insert_or_assign(weaponId, instance);
    m_playerWeaponDataList.push_back(std::move(instance));
}

void PlayerBackendData::InitializePlayerCurrencyData(const std::map<std::string, int32_t>& currencies) {
    const auto balance = [&](const char* code) {
        const auto it = currencies.find(code);
        if (it == currencies.end()) throw std::out_of_range(std::string("The currencies of ") + m_id + " have no " + code);
        return it->second;
    };
    // The three lookups come before the first assignment, because a balance that throws halfway
    // through would otherwise leave new and old amounts mixed.
    const int32_t hard = balance(Keys::Currency::HardCurrency);
    const int32_t soft = balance(Keys::Currency::SoftCurrency);
    const int32_t spin = balance(Keys::Currency::SpinTicket);
    m_hardCurrency = hard;
    m_softCurrency = soft;
    m_spinTicket = spin;
}

void PlayerBackendData::InitializePlayerCustomData(const std::map<std::string, platform::backend::UserDataRecord>* customData) {
    if (!customData) return;
    using CustomKeys = Keys::PlayerCustomData;
    const std::string* tutorials = ValueOf(*customData, CustomKeys::IsTutorialsFinished);
    // An absent key gives false and so clears a flag set earlier, while an absent country key
    // leaves the country alone.
    const bool tutorialsFinished = tutorials && DecimalText::ToInt32(*tutorials, CustomKeys::IsTutorialsFinished) == 1;
    const std::string* flag = ValueOf(*customData, CustomKeys::CustomCountry);
    const int32_t country = flag ? DecimalText::ToInt32(*flag, CustomKeys::CustomCountry) : 0;

    m_isTutorialsFinished = tutorialsFinished;
    if (flag) {
        // The number comes from stored text and is checked before the cast to the enum: 248 is
        // taken, 249 and -1 are logged.
        if (country >= 0 && country < kCountryCount) {
            m_countryCode = static_cast<::PlayerService::Data::CountryCode>(country);
        } else {
            engine::LogError(std::string(CustomKeys::CustomCountry) + " of " + m_id + " is " + std::to_string(country) +
                             ", which is no country; the country stays " + ToString(m_countryCode));
        }
    }
    // The new table replaces the old one whole, and a country number refused above still stays
    // readable in it.
    m_playerCustomData = *customData;
}

void PlayerBackendData::EditWeaponInventoryDirectly(std::vector<std::shared_ptr<PlayerWeaponData>> instances,
                                                    int16_t roomPlayerId) {
    // This first pass only checks. A null instance or a repeated weapon id throws here, while the
    // old weapons are still in place.
    std::set<uint8_t> weaponIds;
    for (const std::shared_ptr<PlayerWeaponData>& instance : instances) {
        if (!instance) throw std::invalid_argument("The weapons of " + m_id + " hold a missing instance");
        if (!weaponIds.insert(instance->WeaponId()).second) {
            throw std::invalid_argument("The weapons of " + m_id + " hold weapon " +
                                        std::to_string(instance->WeaponId()) + " twice");
        }
    }
    _weapons.clear();
    for (const std::shared_ptr<PlayerWeaponData>& instance : instances) {
        // The shared instance itself is changed, so its other holders see the new owner too. Each
        // instance gets an owner object of its own.
        instance->SetOwnerProfile(std::make_shared<OwnerProfile>(m_displayName, m_id, roomPlayerId));
        _weapons.emplace(instance->WeaponId(), instance);
    }
    // Moved last, since the loop above still reads the vector.
    m_playerWeaponDataList = std::move(instances);
}

void PlayerBackendData::AddSkinToInventory(std::shared_ptr<CatalogSkinData> skin) {
    if (!skin) {
        engine::LogError("Add skin to inventory is null.");
        return;
    }
    // Both indices are read before the pointer is moved away below. The lookup by weapon id
    // creates the inner table for a weapon's first skin.
    const uint8_t weaponId = skin->WeaponId;
    const uint8_t skinIndex = skin->SkinIndex;
    _weaponSkins[weaponId].insert_or_assign(skinIndex, std::move(skin));
}

void PlayerBackendData::AddChestToInventory(std::shared_ptr<ChestData> chest) {
    if (!chest) {
        engine::LogError("Add chest to inventory is null.");
        return;
    }
    const std::string itemId = chest->ItemId;
    _chests.insert_or_assign(itemId, std::move(chest));
}

void PlayerBackendData::SetFakeProfileData(std::shared_ptr<ProfileData> profileData) {
    m_fakeProfileData = std::move(profileData);
    // The record becomes a bot's even when the profile given is null.
    m_isAI = true;
}

}  // namespace PlayerService::Data
