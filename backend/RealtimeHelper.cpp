/*
 * Publishes the local player's backend data as room member properties and rebuilds other members'
 * records from theirs. UpdatePlayerCustomData starts a backend read when the state is dirty; the
 * read ends in OnResultBackendData, which sends the properties, or in OnErrorBackendData. The
 * State of each world holds the pending flag, the two callbacks and the weapon keys, which Init
 * has to fill before weapons can be sent. ProcessPlayer goes the other way and stores a member's
 * data in the manager's list under the backend id.
 */
#include "backend/RealtimeHelper.h"

#include "backend/BackendDataManager.h"
#include "backend/BackendLocalLayer.h"
#include "backend/CountryCode.h"
#include "backend/PlayerBackendData.h"
#include "backend/PlayerWeaponData.h"
#include "core/Ruvelle_Library.h"
#include "platform/engine/Log.h"
#include "platform/realtime/IRoomClient.h"
#include "platform/services/CrashReporter.h"

#include <set>
#include <stdexcept>
#include <utility>

namespace PlayerService::Realtime {
namespace {

using Data::BackendDataManager;
using Data::PlayerBackendData;
using Data::PlayerWeaponData;
using Local::BackendLocalLayer;
using realtime::GetProperty;
using realtime::PropertyBatch;

constexpr const char* kTeam = Ruvelle::Ruvelle_Library::PlayerProperties::PlayerTeam;
constexpr const char* kElo = Ruvelle::Ruvelle_Library::RoomProperties::Elo;
// The last country of the list; a peer's number above it is not a country.
constexpr int32_t kLastCountry = static_cast<int32_t>(Data::CountryCode::ZW);

// Throws without a room client. ProcessPlayer catches and logs this, but from the publishing
// methods and ProcessDatasForNewPlayer it reaches the caller.
realtime::IRoomClient& RoomClient() {
    realtime::IRoomClient* client = realtime::IRoomClient::Current();
    if (!client) throw std::logic_error("No room client is installed in this world");
    return *client;
}

// Both publications go through here, so the counters keep the keys and the int32_t type that
// ProcessPlayer reads them with.
void AddCounters(PropertyBatch& batch, int32_t kills, int32_t deaths, int32_t rounds, int32_t elo) {
    batch.emplace_back(Keys::TotalKillCount, kills);
    batch.emplace_back(Keys::TotalDeathCount, deaths);
    batch.emplace_back(Keys::RoundCount, rounds);
    batch.emplace_back(kElo, elo);
}

bool CachedHad2400Elo() {
    const BackendLocalLayer* layer = BackendLocalLayer::TryInstance();
    return layer && layer->Had2400Elo();
}

}  // namespace

void RealtimeHelper::Init() {
    State& s = engine::WorldLocal<State>::Get();
    // Registering again is harmless, and a room client installed after the first run learns it too.
    if (realtime::IRoomClient* client = realtime::IRoomClient::Current()) client->RegisterCustomType(Keys::PlayerWeaponDataTypeCode);
    if (s._isInitted) return;
    BackendDataManager* manager = BackendDataManager::Instance();
    const size_t n = manager ? manager->WeaponCatalogItems().size() : 0;
    s.keys.clear();
    // The position in the published list, not the weapon id, makes the key: three catalog weapons
    // give the suffixes 0, 1 and 2.
    for (size_t i = 0; i < n; ++i) s.keys.push_back(Keys::PlayerWeapon + std::to_string(i));
    s._isInitted = true;
}

void RealtimeHelper::Read() {
    State& s = engine::WorldLocal<State>::Get();
    // A reader set in the state takes the place of the backend request. It has to end in one of
    // the same two callbacks, or pending stays set and later updates wait without starting a read.
    if (s.reader) return s.reader(OnResultBackendData, OnErrorBackendData);
    BackendDataManager* manager = BackendDataManager::Instance();
    if (!manager) return OnErrorBackendData("No backend data manager");
    manager->RequestLocalPlayerData(OnResultBackendData, OnErrorBackendData);
}

void RealtimeHelper::UpdatePlayerCustomData(std::function<void()> result, std::function<void()> error) {
    Init();
    State& s = engine::WorldLocal<State>::Get();
    if (!s.IsDirty) {
        // Clean state needs no backend read: the cached counters and the team are sent at once.
        // Clearing pending also makes the answer of a read still under way be ignored.
        UpdatePlayerDataForDirty();
        s.pending = false;
        s._updatePlayerCustomDataResultAction = nullptr;
        s._updatePlayerCustomDataErrorAction = nullptr;
        if (result) result();
        return;
    }
    // Taken before pending is set. A call during a running read starts no second one; its
    // callbacks replace the earlier ones, and the one answer serves the latest call.
    const bool readInFlight = s.pending;
    s.pending = true;
    s._updatePlayerCustomDataResultAction = std::move(result);
    s._updatePlayerCustomDataErrorAction = std::move(error);
    if (!readInFlight) Read();
}

// Sends only the values the local cache holds, plus team 0; names, country, level and weapons are
// not part of this batch. Without a cache layer the counters go out as 0.
void RealtimeHelper::UpdatePlayerDataForDirty() {
    const BackendLocalLayer* layer = BackendLocalLayer::TryInstance();
    PropertyBatch batch;
    AddCounters(batch, layer ? layer->TotalKillCount : 0, layer ? layer->TotalDeathCount : 0,
                layer ? layer->TotalRoundCount : 0, layer ? layer->Elo() : 0);
    batch.emplace_back(Keys::Had2400Elo, CachedHad2400Elo());
    batch.emplace_back(kTeam, uint8_t{0});
    RoomClient().SetLocalMemberProperties(batch);
}

void RealtimeHelper::OnResultBackendData(const std::shared_ptr<PlayerBackendData>& data) {
    State& s = engine::WorldLocal<State>::Get();
    // An answer nobody waits for publishes nothing, such as the refresh that OnErrorBackendData
    // starts.
    if (!s.pending) return;
    if (!data) return OnErrorBackendData("The local player data read gave no record");
    PropertyBatch batch;
    batch.emplace_back(Keys::BackendId, data->ID());
    batch.emplace_back(Keys::CountryCode, static_cast<int32_t>(data->CountryCode()));
    batch.emplace_back(Keys::DisplayName, data->DisplayName());
    batch.emplace_back(kTeam, uint8_t{0});
    batch.emplace_back(Keys::Level, data->Level());
    AddCounters(batch, data->TotalKillCount(), data->TotalDeathCount(), data->TotalRoundCount(), data->Elo());
    batch.emplace_back(Keys::Had2400Elo, CachedHad2400Elo());

    // Each weapon id once and no more than there are keys, so every receiver can read the list.
    std::vector<realtime::Value> weapons;
    std::set<uint8_t> published;
    size_t left = 0;
    for (const auto& weapon : data->PlayerWeaponDataList()) {
        // With two keys and weapon ids 5, 5, 7, 9, the list takes 5 and 7, and left ends at 2: one
        // repeat and one beyond the keys.
        if (!weapon || !published.insert(weapon->WeaponId()).second || weapons.size() >= s.keys.size()) {
            ++left;
            continue;
        }
        const auto bytes = PlayerWeaponData::Serialize(weapon);
        if (!bytes) {
            ++left;
            continue;
        }
        weapons.emplace_back(realtime::CustomValue{Keys::PlayerWeaponDataTypeCode, realtime::Bytes(bytes->begin(), bytes->end())});
    }
    if (left > 0) {
        engine::LogWarning(std::to_string(left) + " of the local player's weapons were left out of the room data (repeated, empty or beyond the " +
                           std::to_string(s.keys.size()) + " weapon keys)");
    }
    // Has to equal the number of entries sent, since ProcessPlayer rejects a member with a missing
    // entry. Weapons left out make no gap, because the keys follow the finished list.
    batch.emplace_back(Keys::PlayerWeaponCount, static_cast<int32_t>(weapons.size()));
    for (size_t i = 0; i < weapons.size(); ++i) batch.emplace_back(s.keys[i], std::move(weapons[i]));
    RoomClient().SetLocalMemberProperties(batch);

    // Moved out and the state cleared before the call, so a callback that starts another update
    // does not have its new pending flag and callbacks wiped here.
    std::function<void()> result = std::move(s._updatePlayerCustomDataResultAction);
    s.pending = false;
    s._updatePlayerCustomDataResultAction = nullptr;
    s._updatePlayerCustomDataErrorAction = nullptr;
    if (result) result();
    engine::Log("Player custom data update completed");
    // Cleared after the callback, so an update started from it still finds the state dirty and
    // reads again.
    engine::WorldLocal<State>::Get().IsDirty = false;
}

void RealtimeHelper::OnErrorBackendData(const std::string& error) {
    State& s = engine::WorldLocal<State>::Get();
    if (!s.pending) return;
    engine::LogError("The local player data read failed; it is read again: " + error);
    std::function<void()> onError = std::move(s._updatePlayerCustomDataErrorAction);
    // Cleared before the read below: if that one fails too, its error returns at the top and
    // failures do not loop.
    s.pending = false;
    s._updatePlayerCustomDataResultAction = nullptr;
    s._updatePlayerCustomDataErrorAction = nullptr;
    Read();  // refreshes the local data; it publishes only if a new publication is pending by then
    if (onError) onError();
}

// Builds the whole record locally and lists it as the last step, so a property that throws on the
// way leaves no half-filled player in the list. Exceptions derived from std::exception end here,
// which lets the caller go on with the next member.
void RealtimeHelper::ProcessPlayer(int32_t playerId) {
    try {
        const realtime::IRoomClient& client = RoomClient();
        const realtime::RoomMember* member = client.FindMember(playerId);
        if (!member) {
            engine::LogError("Player is null. Player Id : " + std::to_string(playerId));
            return;
        }
        const realtime::Properties& props = member->Props;
        const std::string backendId = GetProperty<std::string>(props, Keys::BackendId);
        BackendDataManager* manager = BackendDataManager::Instance();
        if (!manager) throw std::logic_error("No backend data manager");
        // A player already listed is left as is; properties the member changes later are not taken
        // over by this method.
        if (manager->BackendDataList().count(backendId)) return;

        auto record = std::make_shared<PlayerBackendData>(backendId);
        // Display name and country may be absent: the name is then empty and the record keeps its
        // default country.
        const std::string displayName = props.count(Keys::DisplayName) ? GetProperty<std::string>(props, Keys::DisplayName) : "";
        if (props.count(Keys::CountryCode)) {
            const int32_t country = GetProperty<int32_t>(props, Keys::CountryCode);
            if (country < 0 || country > kLastCountry) {
                engine::LogError("Member " + std::to_string(playerId) + " published the country code " + std::to_string(country) +
                                 ", which is not a country; the default country is used");
            } else {
                record->SetCountryCode(static_cast<Data::CountryCode>(country));
            }
        }
        const uint8_t level = GetProperty<uint8_t>(props, Keys::Level);
        const int32_t kills = GetProperty<int32_t>(props, Keys::TotalKillCount);
        const int32_t deaths = GetProperty<int32_t>(props, Keys::TotalDeathCount);
        const int32_t rounds = GetProperty<int32_t>(props, Keys::RoundCount);
        const int32_t elo = GetProperty<int32_t>(props, kElo);
        const bool had2400 = GetProperty<bool>(props, Keys::Had2400Elo);
        record->InitializePlayerInfo(backendId, "", "", displayName, "", level, 0, kills, deaths, rounds, elo, had2400);

        const int32_t count = GetProperty<int32_t>(props, Keys::PlayerWeaponCount);
        const std::vector<std::string>& keys = WeaponKeys();
        std::vector<std::shared_ptr<PlayerWeaponData>> weapons;
        for (int32_t i = 0; i < count; ++i) {
            // The count comes from the peer, so it is checked before it indexes the keys. With 3
            // keys and a count of 5, the pass for i = 3 throws and the player is not listed. A
            // count of 0 or less gives an empty inventory.
            if (static_cast<size_t>(i) >= keys.size()) throw std::out_of_range("Weapon index " + std::to_string(i) + " is beyond the weapon keys");
            auto it = props.find(keys[static_cast<size_t>(i)]);
            if (it == props.end()) throw std::invalid_argument("Weapon entry " + keys[static_cast<size_t>(i)] + " is empty");
            const auto& custom = realtime::Get<realtime::CustomValue>(it->second);
            // Checked before the bytes are read, since another custom type could also be 12 bytes
            // long.
            if (custom.code != Keys::PlayerWeaponDataTypeCode) throw realtime::WrongTypeError("Weapon entry of custom type " + std::to_string(custom.code));
            auto weapon = PlayerWeaponData::Deserialize(custom.data);
            // One unreadable weapon rejects the whole player rather than giving a shortened
            // inventory.
            if (!weapon) throw std::invalid_argument("Weapon entry " + keys[static_cast<size_t>(i)] + " is not a weapon record");
            weapons.push_back(std::move(weapon));
        }
        record->EditWeaponInventoryDirectly(std::move(weapons), static_cast<int16_t>(playerId));
        manager->BackendDataList()[backendId] = std::move(record);
    } catch (const std::exception& e) {
        // No stack text in this build; the message names the failing property.
        engine::LogError(std::string("Process player error.") + e.what() + ".");
        platform::services::CrashReporter::LogCustomException("Process Player", e.what(), "");
    }
}

void RealtimeHelper::ProcessDatasForNewPlayer() {
    std::vector<int32_t> ids;
    // Ids are copied first, so the member list is not being walked while records are built.
    // ProcessPlayer looks each id up again and logs one that is no longer there.
    for (const realtime::RoomMember& m : RoomClient().Members()) ids.push_back(m.Id);
    for (int32_t id : ids) ProcessPlayer(id);
}

}  // namespace PlayerService::Realtime
