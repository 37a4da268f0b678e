/*
 * Sends the game's requests to the installed backend client and turns the answers into typed
 * values, stored tables and callbacks. A request packs its callbacks into a record that travels
 * with it, and the answer handler reads the reply, updates the stored state and then calls back.
 * Catalog tables, title data, the last server time and player records stay in members. Script
 * answers with a wrong shape go through ReadResult or a handler's own check to the error callback.
 * A failed catalog request is repeated only when the caller gave no error callback, title data
 * after each failure.
 */
#include "backend/BackendDataManager.h"

#include <chrono>
#include <exception>
#include <stdexcept>
#include <utility>
#include <vector>

#include "backend/BackendDataSettings.h"
#include "backend/CatalogSkinData.h"
#include "backend/CatalogWeaponData.h"
#include "backend/CustomDataTable.h"
#include "backend/DecimalText.h"
#include "backend/Keys.h"
#include "backend/PlayerBackendData.h"
#include "backend/PlayerExperienceLevelData.h"
#include "backend/PlayerInventoryHelper.h"
#include "backend/PlayerLeaderboardEntryDataContainer.h"
#include "backend/RequestAllBackendDataRequestParameter.h"
#include "backend/RequestBackendDataParameter.h"
#include "backend/RequestCollectMissionRewardParameter.h"
#include "backend/RequestEquipSkinParameter.h"
#include "backend/RequestIsLevelIncreasedParameter.h"
#include "backend/RequestMultiplyRewardParameter.h"
#include "backend/RequestUpdateMatchRewardParameter.h"
#include "backend/RequestUpdatePlayerStatisticsParameter.h"
#include "backend/RetryBackoff.h"
#include "backend/StoreItemData.h"
#include "backend/WeaponCustomDataRequestData.h"
#include "menu/RewardData.h"
#include "platform/backend/GetUserDataRequest.h"
#include "platform/backend/LeaderboardAroundPlayerRequest.h"
#include "platform/backend/LeaderboardRequest.h"
#include "platform/backend/UpdateDisplayNameRequest.h"
#include "platform/backend/UpdateUserDataRequest.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"

namespace PlayerService::Data {

namespace {

// Trims the six decimals that to_string writes. 1.5 comes as 1.500000 and ends as "1.5 s"; 10
// comes as 10.000000, is cut to "10." and ends as "10 s". The decimal point stops the cut, so
// zeros of the whole part stay.
std::string DelayText(float seconds) {
    std::string text = std::to_string(seconds);
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text + " s";
}

// Catalog custom data: none gives an empty table; anything but a JSON object is an authoring error.
// The client hands it over parsed where it could; the text is parsed here otherwise.
CustomDataTable ParseCustomData(const platform::backend::CatalogItem& item) {
    CustomDataTable table;
    if (!item.CustomData) return table;
    // Declared outside the branch because json may point at it until the loop at the end has
    // copied the values.
    nlohmann::json parsedHere;
    const nlohmann::json* json = item.ParsedCustomData.get();
    if (!json) {
        try {
            parsedHere = nlohmann::json::parse(*item.CustomData);
        } catch (const nlohmann::json::exception& e) {
            // Thrown again as invalid_argument with a clearer text; ReadCatalog catches it and
            // adds the item it came from.
            throw std::invalid_argument(std::string("custom data is not JSON: ") + e.what());
        }
        json = &parsedHere;
    }
    // Valid JSON is not enough: an array, a number or a literal null has no keys to fill the table
    // with and is refused too.
    if (!json->is_object()) throw std::invalid_argument("custom data is not a JSON object");
    for (auto it = json->begin(); it != json->end(); ++it) table.emplace(it.key(), it.value());
    return table;
}

// The developer scripts have no constant: the game never sends them but through these operations.
constexpr const char* kRequestUpgradeLevel = "RequestUpgradeLevel";
constexpr const char* kRequestAddCoinGold = "RequestAddCoinGold";
constexpr const char* kRequestResetUpgradeWeapons = "RequestResetUpgradeWeapons";

// A script result of the wrong shape: the text that is logged and given to the error callback.
std::string WrongResult(const char* script, const std::string& problem) {
    return std::string("Cloud script ") + script + " answered a result it should not: " + problem;
}

// Converts a script result; a conversion that fails is logged and reaches the error callback, so
// the caller's result callback never sees a half-read value.
template <class T, class Record, class Convert>
std::optional<T> ReadResult(const char* script, const Record& record, Convert&& convert) {
    // Only the conversion runs inside the try. Callers invoke their result callback after this
    // returns, so an exception thrown by that callback is not mistaken for a bad script result.
    try {
        return convert();
    } catch (const std::exception& e) {
        const std::string text = WrongResult(script, e.what());
        engine::LogError(text);
        record.RaiseError(text);
        return std::nullopt;
    }
}

// A string gives its bare content, since dump would keep the quotes. The number 12 and the text
// "12" both come out as 12, so a decimal reader can take either form.
std::string ValueText(const nlohmann::json& value) {
    return value.is_string() ? value.get<std::string>() : value.dump();
}

// Strict on purpose of the type: the text "true", the number 1 and a missing result are all
// refused with the value in the message, not converted.
bool BooleanResult(const platform::backend::CloudScriptResult& result) {
    if (!result.FunctionResult.is_boolean()) {
        throw std::invalid_argument("not a boolean: " + result.FunctionResult.dump());
    }
    return result.FunctionResult.get<bool>();
}

// The result's text form read as JSON. A result that came as a value is that value already: it is
// not written out and read back.
nlohmann::json JsonResult(const platform::backend::CloudScriptResult& result) {
    // Tested before anything else, so a script that returned nothing is told apart from one that
    // returned text that does not parse.
    if (result.FunctionResult.is_null()) throw std::invalid_argument("no result");
    if (!result.FunctionResult.is_string()) return result.FunctionResult;
    // The result is known to be a string here, so the optional holds a value and may be
    // dereferenced below. The text "[1,2]" becomes an array of two numbers.
    const std::optional<std::string> text = BackendDataManager::ScriptResultText(result);
    try {
        return nlohmann::json::parse(*text);
    } catch (const nlohmann::json::exception&) {
        throw std::invalid_argument("not JSON: " + *text);
    }
}

// Codes without a case of their own fall together into UndefiniedError. The caller logs the
// backend's message before mapping, so the detail is still found in the log.
DisplayNameResultType ToDisplayNameResult(platform::backend::BackendErrorCode code) {
    switch (code) {
        case platform::backend::BackendErrorCode::UsernameNotAvailable: return DisplayNameResultType::UsernameNotAvailable;
        case platform::backend::BackendErrorCode::NameNotAvailable: return DisplayNameResultType::NameNotAvailable;
        case platform::backend::BackendErrorCode::InvalidPartnerResponse: return DisplayNameResultType::InvalidPartnerResponse;
        case platform::backend::BackendErrorCode::ProfaneDisplayName: return DisplayNameResultType::ProfaneDisplayName;
        default: return DisplayNameResultType::UndefiniedError;
    }
}

}  // namespace

BackendDataManager::BackendDataManager() = default;
BackendDataManager::~BackendDataManager() = default;

// Points the shared instance at this object and keeps its game object across scene loads, so the
// stored tables and the requests under way outlast the scene that created it.
void BackendDataManager::Awake() {
    s_instance() = this;
    engine::DontDestroyOnLoad(GetGameObject());
}

// Belongs before the first catalog answer: ReadCatalog looks up definitions and sprites while it
// builds each record, and a record once stored is not replaced by a later read.
void BackendDataManager::SetSettings(std::shared_ptr<BackendDataSettings> settings) {
    m_settings = std::move(settings);
}

// Null until a record is stored under the local player's id, and null again after that record is
// removed or its refresh could not be read. Callers have to test the result.
std::shared_ptr<PlayerBackendData> BackendDataManager::LocalPlayerData() const {
    const auto it = m_backendDataList.find(LocalPlayerBackendID());
    return it == m_backendDataList.end() ? nullptr : it->second;
}

// Drops the player records only; the catalog, title data and server time stay. Anyone still
// holding a shared pointer to a record keeps that object alive, but it is no longer the one found
// here.
void BackendDataManager::ClearDatas() {
    m_backendDataList.clear();
}

// The result tells whether a record was there; removing an unknown id changes nothing and gives
// false.
bool BackendDataManager::RemoveBackendData(const std::string& backendId) {
    return m_backendDataList.erase(backendId) > 0;
}

// Guarantees an entry for the id without asking the backend. A missing one is built from the id
// alone, while an existing one is left as it is, so data already loaded is not lost.
void BackendDataManager::CheckDictionary(const std::string& backendId) {
    if (!m_backendDataList.contains(backendId)) {
        m_backendDataList.emplace(backendId, std::make_shared<PlayerBackendData>(backendId));
    }
}

// An unknown skin index falls back to skin 0 of the same weapon. With skins 0 and 2 stored, asking
// for 5 gives skin 0. ReadCatalog refuses a weapon whose skins lack a skin 0, so null in practice
// means that no skins are stored for the weapon.
std::shared_ptr<CatalogSkinData> BackendDataManager::FindSkin(uint8_t weaponId, uint8_t skinIndex) const {
    const auto weapon = m_skinCatalogItems.find(weaponId);
    if (weapon == m_skinCatalogItems.end()) return nullptr;
    auto skin = weapon->second.find(skinIndex);
    if (skin == weapon->second.end()) skin = weapon->second.find(0);
    return skin == weapon->second.end() ? nullptr : skin->second;
}

// Takes the weapon id and skin index out of the item id and leaves the lookup, with its fallback
// to skin 0, to the other overload. An id that does not split is logged and gives null, so no
// exception reaches the caller.
std::shared_ptr<CatalogSkinData> BackendDataManager::FindSkin(const std::string& itemId) const {
    std::vector<uint8_t> parts;
    try {
        parts = Helper::PlayerInventoryHelper::SplitToByte(itemId, Keys::CatalogSkinDCustomData::SplitValue);
    } catch (const std::exception& e) {
        engine::LogError("Skin item id " + itemId + " is not a weapon id and a skin index: " + e.what());
        return nullptr;
    }
    // A split can succeed and still give too few parts; without this test parts[1] would read past
    // the end. Parts after the second are ignored.
    if (parts.size() < 2) {
        engine::LogError("Skin item id " + itemId + " is not a weapon id and a skin index");
        return nullptr;
    }
    return FindSkin(parts[0], parts[1]);
}

// Looks the client up anew for each request, so a client installed later is picked up. The
// operation text serves only the log line. On null the request methods return at once, and neither
// callback is called.
platform::backend::IBackendClient* BackendDataManager::Client(const char* operation) {
    platform::backend::IBackendClient* client = platform::backend::IBackendClient::Current();
    if (!client) engine::LogError(std::string("No backend client is installed: ") + operation + " is not sent");
    return client;
}

// --- catalog --------------------------------------------------------------------------------

void BackendDataManager::RequestCatalog(Callback<int32_t> onResult, ErrorTextCallback onError) {
    // Starts the count of failures at 0. Whether onError is set also decides what a failure does:
    // with it the caller is told and nothing is repeated, without it the request is tried again.
    SendCatalogRequest({LocalPlayerBackendID(), std::move(onResult), std::move(onError)}, 0);
}

void BackendDataManager::RequestCatalogData() {
    // With no error callback this takes the repeating path, so it keeps trying until a catalog has
    // been read and stored.
    RequestCatalog(nullptr, nullptr);
}

// Sends one try. The failures argument is the number of tries that failed before this one, and it
// is carried through both handlers so the next delay can grow from it. Without a client nothing is
// sent and no further try is planned.
void BackendDataManager::SendCatalogRequest(RequestData<int32_t> record, int32_t failures) {
    platform::backend::IBackendClient* client = Client("the catalog request");
    if (!client) return;
    // The answer may come after this object is gone. The handlers hold this reference instead of a
    // bare pointer and test it before they touch a member.
    const engine::Ref<BackendDataManager> self(this);
    client->GetCatalogItems(
        CloudScript::ExecutionSettings::CatalogVersion,
        [self, record, failures](const std::vector<platform::backend::CatalogItem>& items) {
            if (!self) return;
            // A catalog that arrives but cannot be read counts as a failed request: it takes the
            // same path as a transport error, with the problem text in place of the backend's
            // message.
            if (const auto problem = self->ReadCatalog(items)) {
                engine::LogError("The catalog does not read: " + *problem);
                self->OnCatalogFailed(record, *problem, failures);
                return;
            }
            // Reports how many weapons are stored in all, including those from earlier reads.
            // Skins and store items are not counted.
            record.RaiseResult(static_cast<int32_t>(self->m_weaponCatalogItems.size()));
        },
        [self, record, failures](const platform::backend::BackendError& error) {
            if (self) self->OnCatalogFailed(record, error.Message, failures);
        });
}

void BackendDataManager::OnCatalogFailed(const RequestData<int32_t>& record, const std::string& errorText,
                                         int32_t failures) {
    // A caller that listens for errors gets exactly one report per request and decides itself
    // whether to ask again.
    if (record.ErrorCallback) {
        record.ErrorCallback(errorText);
        return;
    }
    // Nobody hears of the failure, so the gateway keeps trying, with a back-off.
    const float delay = RetryBackoff::Delay(failures + 1);
    engine::LogError("Requesting catalog again.");
    engine::LogWarning("The catalog request failed (" + errorText + "); the next try is in " + DelayText(delay));
    // The same record goes along, so the original result callback still fires once a later try
    // succeeds. Failures starts at 0 and rises by one here: the first failure asks for Delay(1),
    // the third in a row for Delay(3).
    InvokeAfter(delay, [this, record, failures] { SendCatalogRequest(record, failures + 1); });
}

// Works in three steps: build the records, check them as a whole, then merge them into the stored
// tables. The first problem ends it with a text and leaves the members untouched. An empty item
// list has no problem to report and adds nothing.
std::optional<std::string> BackendDataManager::ReadCatalog(const std::vector<platform::backend::CatalogItem>& items) {
    // Read into new tables first: a malformed item leaves the stored tables as they were.
    std::map<uint8_t, std::shared_ptr<CatalogWeaponData>> weapons;
    std::map<uint8_t, std::map<uint8_t, std::shared_ptr<CatalogSkinData>>> skins;
    std::map<std::string, std::shared_ptr<StoreItemData>> store;
    // Only a warning, since the catalog is still usable: weapons are then built with a null
    // definition and store items with an empty sprite name.
    if (!m_settings) engine::LogWarning("BackendDataManager has no BackendDataSettings: no definitions or pictures");
    for (const platform::backend::CatalogItem& item : items) {
        // The try covers one whole item, so a bad number, broken custom data or a duplicate ends
        // up in the same catch, which knows the item to blame.
        try {
            // Parsed before the class is looked at, so broken custom data fails the read even on
            // an item whose class is not handled below. Items of such classes are otherwise passed
            // over without a message.
            const CustomDataTable customData = ParseCustomData(item);
            if (item.ItemClass == Keys::ItemClass::Weapon) {
                const uint8_t weaponId = DecimalText::ToByte(item.ItemId, "the weapon id");
                auto weapon = std::make_shared<CatalogWeaponData>(
                    item.DisplayName, m_settings ? m_settings->GetWeaponData(weaponId) : nullptr, item.Tags, customData);
                // Emplace does not overwrite: second is false when the id is already in the table.
                // Two items that give the same weapon id therefore stop the read instead of one
                // silently winning.
                if (!weapons.emplace(weaponId, std::move(weapon)).second) {
                    throw std::invalid_argument("weapon id listed twice");
                }
            } else if (item.ItemClass == Keys::ItemClass::WeaponSkin) {
                auto skin = std::make_shared<CatalogSkinData>(
                    item.ItemId, item.DisplayName,
                    Helper::PlayerInventoryHelper::GetCurrencies(item.VirtualCurrencyPrices), customData);
                // Both numbers are copied out first, because the pointer is moved into the table
                // below and the error message still needs them after that.
                const uint8_t weaponId = skin->WeaponId;
                const uint8_t skinIndex = skin->SkinIndex;
                // Indexing creates the weapon's skin table on its first skin. Duplicates are
                // judged per weapon, so skin 1 of weapon 3 and skin 1 of weapon 4 do not clash.
                if (!skins[weaponId].emplace(skinIndex, std::move(skin)).second) {
                    throw std::invalid_argument("skin " + std::to_string(skinIndex) + " of weapon " +
                                                std::to_string(weaponId) + " listed twice");
                }
            } else if (item.ItemClass == Keys::ItemClass::Store) {
                std::string sprite = m_settings ? m_settings->GetStoreSprite(item.ItemId) : std::string();
                auto entry = std::make_shared<StoreItemData>(item.ItemId, item.DisplayName, item.Description,
                                                             std::move(sprite), item.Tags, item.VirtualCurrencyPrices);
                if (!store.emplace(item.ItemId, std::move(entry)).second) {
                    throw std::invalid_argument("store item listed twice");
                }
            }
        } catch (const std::exception& e) {
            // Returning from here skips the merge below, so items already read from the same
            // answer are dropped with the local tables.
            return "item " + item.ItemId + " (" + item.ItemClass + "): " + e.what();
        }
    }
    // FindSkin relies on skin 0 as its fallback. This can be checked only after the last item,
    // since the skins of a weapon may be listed in any order. A weapon with skins 1 and 2 alone is
    // refused; a weapon without any skins has no table here and passes.
    for (const auto& [weaponId, table] : skins) {
        if (!table.contains(0)) return "the skins of weapon " + std::to_string(weaponId) + " have no skin 0";
    }
    // Records already stored stay (instances may point at them); a later read only adds.
    for (auto& [id, weapon] : weapons) m_weaponCatalogItems.emplace(id, std::move(weapon));
    // Merged skin by skin, not table by table, so a known weapon can still gain skins. With 0 and
    // 1 stored and 0, 1 and 2 read, only skin 2 is added and the stored 0 and 1 stay the same
    // objects.
    for (auto& [weaponId, table] : skins) {
        auto& stored = m_skinCatalogItems[weaponId];
        for (auto& [index, skin] : table) stored.emplace(index, std::move(skin));
    }
    for (auto& [id, entry] : store) m_storeItemDatas.emplace(id, std::move(entry));
    return std::nullopt;
}

// --- title data and server time -------------------------------------------------------------

void BackendDataManager::RequestTitleData(Callback<std::map<std::string, std::string>> onResult,
                                          ErrorTextCallback onError) {
    SendTitleDataRequest({LocalPlayerBackendID(), std::move(onResult), std::move(onError)}, 0);
}

// Unlike the catalog, a failure here both reaches the error callback and plans another try. The
// error callback can therefore run several times for one request, while a success ends the chain.
void BackendDataManager::SendTitleDataRequest(RequestData<std::map<std::string, std::string>> record,
                                              int32_t failures) {
    platform::backend::IBackendClient* client = Client("the title-data request");
    if (!client) return;
    const engine::Ref<BackendDataManager> self(this);
    client->GetTitleData(
        {},
        [self, record](const std::map<std::string, std::string>& data) {
            if (!self) return;
            // The flag and the data are both set before the callback runs, so a callback that asks
            // this object finds the new state. The map is replaced as a whole: keys absent from
            // the new answer disappear.
            self->m_isTitleDataReady = true;
            self->m_titleData = data;
            record.RaiseResult(self->m_titleData);
        },
        [self, record, failures](const platform::backend::BackendError& error) {
            if (!self) return;
            // The caller is told first, before the next try is planned, and is told again if that
            // one fails too.
            record.RaiseError(error.Message);
            const float delay = RetryBackoff::Delay(failures + 1);
            engine::LogError("The title-data request failed (" + error.Report() + "); the next try is in " +
                             DelayText(delay));
            // The wait can outlast this object, so the reference is tested once more when the
            // delay is over.
            self->InvokeAfter(delay, [self, record, failures] {
                if (self) self->SendTitleDataRequest(record, failures + 1);
            });
        });
}

// Asks once and does not repeat: a failure goes to the error callback and leaves the last known
// server time as it was.
void BackendDataManager::RequestBackendServerTime(Callback<engine::DateTime> onResult, ErrorTextCallback onError) {
    platform::backend::IBackendClient* client = Client("the server-time request");
    if (!client) return;
    const engine::Ref<BackendDataManager> self(this);
    const RequestData<engine::DateTime> record{LocalPlayerBackendID(), std::move(onResult), std::move(onError)};
    client->GetServerTime(
        [self, record](std::chrono::system_clock::time_point time) {
            if (!self) return;
            // The offset of zero minutes marks the value as UTC. The value is stored before the
            // callback, which makes the dereference on the next line valid.
            self->m_lastServerTime = engine::DateTime{time, std::chrono::minutes(0)};
            record.RaiseResult(*self->m_lastServerTime);
        },
        [self, record](const platform::backend::BackendError& error) {
            if (self) record.RaiseError(error.Message);
        });
}

// --- user data ------------------------------------------------------------------------------

void BackendDataManager::RequestGetPlayerCustomData(const std::string& backendId, const std::string& key,
                                                    Callback<std::optional<std::string>> onResult,
                                                    ErrorTextCallback onError) {
    // Reads a single key of any player's data. An absent key is a normal answer and arrives as an
    // empty optional; the error callback is kept for requests that failed.
    platform::backend::IBackendClient* client = Client("the user-data read");
    if (!client) return;
    const engine::Ref<BackendDataManager> self(this);
    const RequestData<std::optional<std::string>> record{backendId, std::move(onResult), std::move(onError)};
    client->GetUserData(
        platform::backend::GetUserDataRequest{backendId, {key}},
        [self, record, key](const platform::backend::UserDataResult& result) {
            // The answer changes no stored state, so without a result callback there is nothing
            // left to do with it.
            if (!self || !record.ResultCallback) return;
            const auto it = result.Data.find(key);
            record.ResultCallback(it == result.Data.end() ? std::nullopt : std::optional<std::string>(it->second.Value));
        },
        [self, record](const platform::backend::BackendError& error) {
            if (self) record.RaiseError(error.Message);
        });
}

// Reads several keys in one request. Absent keys are left out of the map instead of being
// reported, so asking for two keys of which one is stored gives one entry, and callers must look a
// key up before using it.
void BackendDataManager::RequestGetPlayerCustomDataList(const std::string& backendId,
                                                        const std::vector<std::string>& keys,
                                                        Callback<std::map<std::string, std::string>> onResult,
                                                        ErrorTextCallback onError) {
    platform::backend::IBackendClient* client = Client("the user-data read");
    if (!client) return;
    const engine::Ref<BackendDataManager> self(this);
    const RequestData<std::map<std::string, std::string>> record{backendId, std::move(onResult), std::move(onError)};
    client->GetUserData(
        platform::backend::GetUserDataRequest{backendId, keys},
        [self, record, keys](const platform::backend::UserDataResult& result) {
            if (!self || !record.ResultCallback) return;
            std::map<std::string, std::string> values;
            // Goes through the keys that were asked for, not through the answer, so other entries
            // in the answer are not passed on. A key asked for twice still gives one entry.
            for (const std::string& key : keys) {
                const auto it = result.Data.find(key);
                if (it != result.Data.end()) values.emplace(key, it->second.Value);
            }
            record.ResultCallback(values);
        },
        [self, record](const platform::backend::BackendError& error) {
            if (self) record.RaiseError(error.Message);
        });
}

// Writes several values in one request and leaves the permission at the request type's own
// default; the overload for a single key sets it explicitly.
void BackendDataManager::RequestUpdatePlayerCustomData(const std::map<std::string, std::string>& data,
                                                       Callback<std::string> onResult, ErrorTextCallback onError) {
    platform::backend::UpdateUserDataRequest request;
    request.Data = data;
    SendUserDataUpdate(request, std::move(onResult), std::move(onError));
}

void BackendDataManager::RequestUpdatePlayerCustomData(const std::string& key, const std::string& value,
                                                       Callback<std::string> onResult, ErrorTextCallback onError,
                                                       platform::backend::UserDataPermission permission) {
    platform::backend::UpdateUserDataRequest request;
    request.Data = {{key, value}};
    request.Permission = permission;
    SendUserDataUpdate(request, std::move(onResult), std::move(onError));
}

// Shared end of both write overloads. The write is recorded under the local player's id, and
// nothing in the player records kept here changes: the caller learns only the new data version.
void BackendDataManager::SendUserDataUpdate(const platform::backend::UpdateUserDataRequest& request, Callback<std::string> onResult,
                                            ErrorTextCallback onError) {
    platform::backend::IBackendClient* client = Client("the user-data write");
    if (!client) return;
    const engine::Ref<BackendDataManager> self(this);
    const RequestData<std::string> record{LocalPlayerBackendID(), std::move(onResult), std::move(onError)};
    client->UpdateUserData(
        request,
        [self, record](uint32_t dataVersion) {
            // The version is handed over as decimal text because the callback takes a string;
            // version 12 arrives as "12".
            if (self) record.RaiseResult(std::to_string(dataVersion));
        },
        [self, record](const platform::backend::BackendError& error) {
            if (self) record.RaiseError(error.Message);
        });
}


// --- display name ---------------------------------------------------------------------------

void BackendDataManager::RequestUpdateLocalPlayerDisplayName(const std::string& displayName,
                                                             Callback<DisplayNameResultType> onResult) {
    // One name change at a time. A second call is answered at once, before this method returns,
    // with StillProcessing and is neither sent nor queued.
    if (m_displayNameRequestInFlight) {
        if (onResult) onResult(DisplayNameResultType::StillProcessing);
        return;
    }
    platform::backend::IBackendClient* client = Client("the display-name change");
    if (!client) return;
    // Set only after a client was found. Set any earlier, a missing client would leave the flag up
    // with no answer to lower it, and each later call would get StillProcessing.
    m_displayNameRequestInFlight = true;
    const engine::Ref<BackendDataManager> self(this);
    client->UpdateDisplayName(
        platform::backend::UpdateDisplayNameRequest{displayName, {}},
        [self, onResult](const std::string&) {
            if (!self) return;
            // Lowered before the callback runs, so the callback may start another name change
            // straight away. The error handler keeps the same order.
            self->m_displayNameRequestInFlight = false;
            if (onResult) onResult(DisplayNameResultType::Success);
        },
        [self, onResult](const platform::backend::BackendError& error) {
            if (!self) return;
            self->m_displayNameRequestInFlight = false;
            engine::LogError("OnErrorUpdateLocalPlayerDisplayName :" + error.Message);
            if (onResult) onResult(ToDisplayNameResult(error.Code));
        });
}

// The name follows from the local player's id, so the same player gets the same name on each call:
// the id 42 gives Player-42. It goes through the same in-flight test as a typed name.
void BackendDataManager::RequestUpdateLocalPlayerDisplayNameRandom(Callback<DisplayNameResultType> onResult) {
    RequestUpdateLocalPlayerDisplayName("Player-" + LocalPlayerBackendID(), std::move(onResult));
}

// --- leaderboards ---------------------------------------------------------------------------

void BackendDataManager::RequestLeaderBoardAroundUser(const std::string& statisticName,
                                                      Callback<std::vector<platform::backend::LeaderboardEntry>> onResult,
                                                      int32_t maxCount, int32_t /*startPosition*/) {
    // The start position is not passed on: the rows returned are placed around a player, so
    // maxCount alone sets the size of the window.
    SendLeaderBoardAroundUser({}, statisticName, std::move(onResult), maxCount);
}

void BackendDataManager::RequestLeaderBoardAroundUser(const std::string& backendId, const std::string& statisticName,
                                                      Callback<std::vector<platform::backend::LeaderboardEntry>> onResult,
                                                      int32_t maxCount, int32_t /*startPosition*/) {
    SendLeaderBoardAroundUser(backendId, statisticName, std::move(onResult), maxCount);
}

// Shared end of both overloads. The rows are passed on as received, without being stored. A failed
// read is written to the log, and onResult is not called for it.
void BackendDataManager::SendLeaderBoardAroundUser(const std::string& backendId, const std::string& statisticName,
                                                   Callback<std::vector<platform::backend::LeaderboardEntry>> onResult,
                                                   int32_t maxCount) {
    platform::backend::IBackendClient* client = Client("the leaderboard read");
    if (!client) return;
    const engine::Ref<BackendDataManager> self(this);
    client->GetLeaderboardAroundPlayer(
        platform::backend::LeaderboardAroundPlayerRequest{statisticName, backendId, maxCount},
        [self, onResult = std::move(onResult)](const std::vector<platform::backend::LeaderboardEntry>& entries) {
            if (self && onResult) onResult(entries);
        },
        [self](const platform::backend::BackendError& error) {
            if (self) engine::LogError("ErrorLeaderboardAroundPlayer : " + error.Report());
        });
}

// Reads a stretch of the ranking from startPosition, independent of any player. The statistic name
// is captured by value, since the answer may come after the caller's string is gone, and it is
// packed with the rows so the receiver knows which ranking they belong to.
void BackendDataManager::RequestLeaderBoard(const std::string& statisticName,
                                            Callback<PlayerLeaderboardEntryDataContainer> onResult, int32_t maxCount,
                                            int32_t startPosition) {
    platform::backend::IBackendClient* client = Client("the leaderboard read");
    if (!client) return;
    const engine::Ref<BackendDataManager> self(this);
    client->GetLeaderboard(
        platform::backend::LeaderboardRequest{statisticName, startPosition, maxCount},
        [self, statisticName, onResult = std::move(onResult)](const std::vector<platform::backend::LeaderboardEntry>& entries) {
            if (self && onResult) onResult(PlayerLeaderboardEntryDataContainer(statisticName, entries));
        },
        nullptr);
}

// --- cloud scripts --------------------------------------------------------------------------

std::optional<std::string> BackendDataManager::ScriptResultText(const platform::backend::CloudScriptResult& result) {
    if (result.FunctionResult.is_null()) return std::nullopt;
    if (result.FunctionResult.is_string()) return result.FunctionResult.get<std::string>();
    return result.FunctionResult.dump();
}

void BackendDataManager::RequestRewardCounts(Callback<RewardData> onResult, ErrorTextCallback onError) {
    // Being constexpr, the name can be used inside the result handler without a capture. The other
    // script operations rely on the same.
    constexpr const char* script = CloudScript::FunctionNames::RequestRewardCounts;
    ExecuteCloudScript<RequestData<RewardData>>(
        script, nullptr, true, {LocalPlayerBackendID(), std::move(onResult), std::move(onError)},
        [](const platform::backend::CloudScriptResult& result, const RequestData<RewardData>& record) {
            // Without a result callback the result is not read at all, so a wrong shape is then
            // not reported either.
            if (!record.ResultCallback) return;
            const auto tables = ReadResult<RewardData>(script, record, [&] {
                const std::optional<std::string> text = ScriptResultText(result);
                if (!text) throw std::invalid_argument("no result");
                // The conversion demands integer arrays for every key of the table, not just for
                // the three used below, so an entry of another kind makes the whole result
                // unusable.
                const auto table = JsonHelper::Deserialize<std::map<std::string, std::vector<int32_t>>>(*text);
                if (!table) throw std::invalid_argument("not a table of integer arrays: " + *text);
                // Looks up one required array and names the missing key when it throws. All three
                // must be there, though each may be empty; further keys are ignored.
                const auto array = [&](const char* key) {
                    const auto it = table->find(key);
                    if (it == table->end()) throw std::invalid_argument(std::string("no \"") + key + "\" array");
                    return it->second;
                };
                return RewardData(array(Keys::RewardData::HardCurrency), array(Keys::RewardData::SoftCurrency),
                                  array(Keys::RewardData::Experience));
            });
            if (tables) record.ResultCallback(*tables);
        });
}

// The id of the player serves twice: as part of the script argument and as the id of the record
// handed to the handlers. The request id is passed on unchanged.
void BackendDataManager::RequestUpdatePlayerStatistics(const std::string& backendId, int32_t kill, int32_t death,
                                                       int32_t round, int32_t elo, Callback<std::string> onResult,
                                                       ErrorTextCallback onError, const std::string& requestId) {
    ExecuteCloudScript<RequestData<std::string>>(
        CloudScript::FunctionNames::RequestUpdatePlayerStatistics,
        ScriptArgument(RequestUpdatePlayerStatisticsParameter(backendId, kill, death, round, elo)), true,
        {backendId, std::move(onResult), std::move(onError)},
        [](const platform::backend::CloudScriptResult& result, const RequestData<std::string>& record) {
            // Nothing returned reads as empty text: the caller only learns that the call went through.
            record.RaiseResult(ScriptResultText(result).value_or(""));
        },
        nullptr, requestId);
}

void BackendDataManager::RequestUpdateMatchRewardExperience(const std::string& backendId, bool isWon,
                                                            int32_t killCount,
                                                            Callback<PlayerExperienceLevelData> onResult,
                                                            ErrorTextCallback onError, const std::string& requestId) {
    constexpr const char* script = CloudScript::FunctionNames::RequestUpdateMatchRewardExperience;
    ExecuteCloudScript<RequestData<PlayerExperienceLevelData>>(
        script, ScriptArgument(RequestUpdateMatchRewardParameter(backendId, isWon, killCount)), true,
        {backendId, std::move(onResult), std::move(onError)},
        [](const platform::backend::CloudScriptResult& result, const RequestData<PlayerExperienceLevelData>& record) {
            if (!record.ResultCallback) return;
            const auto data = ReadResult<PlayerExperienceLevelData>(script, record, [&] {
                // Accepts an object as well as a string that contains one, since JsonResult parses
                // text and passes other values through.
                const nlohmann::json json = JsonResult(result);
                if (!json.is_object()) throw std::invalid_argument("not a JSON object: " + json.dump());
                // Reads one required number by key. Going through ValueText lets a script answer
                // with 12 or with "12"; a missing key or a text that does not convert throws, and
                // ReadResult turns that into an error.
                const auto integer = [&](const char* key) {
                    const auto it = json.find(key);
                    if (it == json.end()) throw std::invalid_argument(std::string("no \"") + key + "\"");
                    return DecimalText::ToInt32(ValueText(*it), key);
                };
                // The player id comes from the request's record, not from the answer. The three
                // numbers are read before the value exists, so one bad number means no value
                // instead of a partly filled one.
                return PlayerExperienceLevelData{record.Id, integer(CloudScript::FunctionParameters::OldLevel),
                                                 integer(CloudScript::FunctionParameters::TargetExperience),
                                                 integer(CloudScript::FunctionParameters::LevelIncrease)};
            });
            if (data) record.ResultCallback(*data);
        },
        nullptr, requestId);
}

void BackendDataManager::RequestUpdateMatchRewardSoftCurrency(const std::string& backendId, bool isWon,
                                                              int32_t killCount, Callback<double> onResult,
                                                              ErrorTextCallback onError, const std::string& requestId) {
    constexpr const char* script = CloudScript::FunctionNames::RequestUpdateMatchRewardSoftCurrency;
    ExecuteCloudScript<RequestData<double>>(
        script, ScriptArgument(RequestUpdateMatchRewardParameter(backendId, isWon, killCount)), true,
        {backendId, std::move(onResult), std::move(onError)},
        [](const platform::backend::CloudScriptResult& result, const RequestData<double>& record) {
            if (!record.ResultCallback) return;
            // The amount the script paid, not the backend's execution time.
            const auto reward = ReadResult<double>(script, record, [&] {
                // Only a JSON number will do: the text "25" is refused here, although the
                // experience result accepts numbers written as text. An integer such as 25 is fine
                // and becomes 25.0.
                if (!result.FunctionResult.is_number()) {
                    throw std::invalid_argument("not an amount: " + result.FunctionResult.dump());
                }
                return result.FunctionResult.get<double>();
            });
            if (reward) record.ResultCallback(*reward);
        },
        nullptr, requestId);
}

void BackendDataManager::RequestMultiplyReward(const std::string& historyKey, float multiplier,
                                               Callback<bool> onResult, ErrorTextCallback onError) {
    constexpr const char* script = CloudScript::FunctionNames::RequestMultiplyReward;
    ExecuteCloudScript<RequestData<bool>>(
        script, ScriptArgument(RequestMultiplyRewardParameter(historyKey, multiplier)), true,
        {LocalPlayerBackendID(), std::move(onResult), std::move(onError)},
        [](const platform::backend::CloudScriptResult& result, const RequestData<bool>& record) {
            if (!record.ResultCallback) return;
            // False is a proper answer and goes to the result callback; the error callback is for
            // results that are not booleans and for calls that failed.
            const auto paid = ReadResult<bool>(script, record, [&] { return BooleanResult(result); });
            if (paid) record.ResultCallback(*paid);
        });
}

// Uses a record of its own kind that carries the weapon id, so both callbacks learn which weapon
// the answer is about when several requests are under way.
void BackendDataManager::RequestEquipSkin(int32_t weaponId, int32_t skinIndex,
                                          std::function<void(int32_t, const std::string&)> onResult,
                                          std::function<void(int32_t, const std::string&)> onError) {
    constexpr const char* script = CloudScript::FunctionNames::RequestEquipSkin;
    ExecuteCloudScript<WeaponCustomDataRequestData>(
        script, ScriptArgument(RequestEquipSkinParameter(weaponId, skinIndex)), true,
        {weaponId, std::move(onResult), std::move(onError)},
        [](const platform::backend::CloudScriptResult& result, const WeaponCustomDataRequestData& record) {
            if (!record.ResultCallback) return;
            const auto code = ReadResult<std::string>(script, record, [&] {
                // The code is taken as text whatever its JSON type, so the number 1 arrives as
                // "1". Only a missing result is an error.
                std::optional<std::string> text = ScriptResultText(result);
                if (!text) throw std::invalid_argument("no result code");
                // Safe to move from, as the optional is local to this conversion and was just
                // found to hold a value.
                return std::move(*text);
            });
            if (code) record.ResultCallback(record.WeaponId, *code);
        });
}

void BackendDataManager::RequestRewardedFreeChest(Callback<bool> onResult, ErrorTextCallback onError) {
    constexpr const char* script = CloudScript::FunctionNames::RequestRewardedFreeChest;
    ExecuteCloudScript<RequestData<bool>>(
        script, nullptr, true, {LocalPlayerBackendID(), std::move(onResult), std::move(onError)},
        [](const platform::backend::CloudScriptResult& result, const RequestData<bool>& record) {
            if (!record.ResultCallback) return;
            // Whether the script granted the chest: it refuses a second one within the period.
            const auto granted = ReadResult<bool>(script, record, [&] { return BooleanResult(result); });
            // A refusal by the script arrives as false through the result callback, so callers
            // must look at the value and not take the call itself as a grant.
            if (granted) record.ResultCallback(*granted);
        });
}

void BackendDataManager::RequestCollectMissionReward(const std::string& rewardCollectId,
                                                     const std::string& missionType, int32_t missionStep,
                                                     bool rewardedVideo,
                                                     Callback<std::optional<std::string>> onResult,
                                                     ErrorTextCallback onError) {
    constexpr const char* script = CloudScript::FunctionNames::RequestCollectMissionReward;
    ExecuteCloudScript<RequestData<std::optional<std::string>>>(
        script,
        ScriptArgument(RequestCollectMissionRewardParameter(rewardCollectId, missionType, missionStep, rewardedVideo)),
        true, {LocalPlayerBackendID(), std::move(onResult), std::move(onError)},
        [](const platform::backend::CloudScriptResult& result, const RequestData<std::optional<std::string>>& record) {
            if (!record.ResultCallback) return;
            // The value read is itself an optional, so there are two layers. An empty outer one
            // means the result could not be read and the error has been raised; an empty inner one
            // means the script answered nothing, which is passed on as a valid result.
            const auto text = ReadResult<std::optional<std::string>>(script, record, [&] {
                if (result.FunctionResult.is_null()) return std::optional<std::string>();
                // Stricter than ScriptResultText: a number or an object is refused instead of
                // being written out as text.
                if (!result.FunctionResult.is_string()) {
                    throw std::invalid_argument("not text: " + result.FunctionResult.dump());
                }
                return std::optional<std::string>(result.FunctionResult.get<std::string>());
            });
            if (text) record.ResultCallback(*text);
        });
}

// Replaces the stored record of one player with a freshly built one. On failure the error callback
// receives the player's id, not a description; what went wrong is in the log. A call that fails
// outright leaves the old record in place, whereas an answer that does not read has already
// removed it.
void BackendDataManager::RequestBackendData(const std::string& backendId,
                                            Callback<std::shared_ptr<PlayerBackendData>> onResult,
                                            ErrorTextCallback onError) {
    constexpr const char* script = CloudScript::FunctionNames::RequestPlayfabData;
    using Record = RequestData<std::shared_ptr<PlayerBackendData>>;
    ExecuteCloudScript<Record>(
        script, ScriptArgument(RequestBackendDataParameter(backendId)), false,
        {backendId, std::move(onResult), std::move(onError)},
        [this](const platform::backend::CloudScriptResult& result, const Record& record) {
            // The old record goes first: a result that does not read leaves none.
            m_backendDataList.erase(record.Id);
            std::shared_ptr<PlayerBackendData> built;
            // Stands for the case where the builder returns null without throwing; an exception
            // replaces it with its own text. Both cases then meet in the one test below.
            std::string problem = "no player record could be built from it";
            try {
                built = Helper::PlayerInventoryHelper::GetPlayerBackendData(JsonResult(result));
            } catch (const std::exception& e) {
                problem = e.what();
            }
            if (!built) {
                engine::LogError(WrongResult(script, problem) + " (player " + record.Id + ")");
                record.RaiseError(record.Id);
                return;
            }
            // Stored before the callback, so LocalPlayerData already finds it there. It is a new
            // object each time: pointers kept from an earlier answer go on showing the old data.
            m_backendDataList[record.Id] = built;
            record.RaiseResult(built);
        },
        [](const platform::backend::BackendError& error, const Record& record) {
            engine::LogError(std::string(script) + " of player " + record.Id + " failed: " + error.Report());
            record.RaiseError(record.Id);
        });
}

// Loads many players with one script call and sends the number of ids along with the list. The
// record carries no player id, since the answer concerns all of them; the result callback gets a
// count, and the records are then found in the stored table.
void BackendDataManager::RequestAllBackendData(const std::vector<std::string>& backendIds, Callback<int32_t> onResult,
                                               ErrorTextCallback onError) {
    constexpr const char* script = CloudScript::FunctionNames::RequestAllPlayfabData;
    ExecuteCloudScript<RequestData<int32_t>>(
        script,
        ScriptArgument(RequestAllBackendDataRequestParameter(backendIds, static_cast<int32_t>(backendIds.size()))),
        true, {"", std::move(onResult), std::move(onError)},
        [this](const platform::backend::CloudScriptResult& result, const RequestData<int32_t>& record) {
            // The whole table goes, not just the ids asked for, so players left out of this
            // request have no record afterwards. It happens only once an answer is there; a failed
            // call does not reach this handler.
            m_backendDataList.clear();
            const auto count = ReadResult<int32_t>(script, record, [&] {
                const nlohmann::json players = JsonResult(result);
                if (!players.is_array()) throw std::invalid_argument("not a JSON array: " + players.dump());
                // Records are stored as they are built. If element 2 is bad, those of elements 0
                // and 1 stay in the table although the error callback is called, so an error here
                // does not mean an empty table. An empty array is valid and gives 0.
                for (size_t i = 0; i < players.size(); ++i) {
                    std::shared_ptr<PlayerBackendData> built =
                        Helper::PlayerInventoryHelper::GetPlayerBackendData(players[i]);
                    if (!built) {
                        throw std::invalid_argument("no player record could be built from element " +
                                                    std::to_string(i));
                    }
                    // The move is only a cast until the assignment runs, so built still points at
                    // the record when its id is read for the key.
                    m_backendDataList[built->ID()] = std::move(built);
                }
                // Counts the elements of the answer, not the table entries: two elements with the
                // same id count as 2 but leave one record, the later one.
                return static_cast<int32_t>(players.size());
            });
            if (count) record.RaiseResult(*count);
        });
}

// Names the local player in the script argument as well as in the record. The yes or no is only
// passed on and not stored, so each call asks the backend again.
void BackendDataManager::RequestIsLevelIncreased(Callback<bool> onResult, ErrorTextCallback onError) {
    constexpr const char* script = CloudScript::FunctionNames::RequestIsLevelIncreased;
    ExecuteCloudScript<RequestData<bool>>(
        script, ScriptArgument(RequestIsLevelIncreasedParameter(LocalPlayerBackendID())), true,
        {LocalPlayerBackendID(), std::move(onResult), std::move(onError)},
        [](const platform::backend::CloudScriptResult& result, const RequestData<bool>& record) {
            if (!record.ResultCallback) return;
            const auto increased = ReadResult<bool>(script, record, [&] { return BooleanResult(result); });
            if (increased) record.ResultCallback(*increased);
        });
}

// Sent without callbacks and with empty handlers, so neither success nor failure shows anywhere
// here. The bool only fills in the record's type. Stored player data does not change; a caller
// that wants to see the effect has to request it again.
void BackendDataManager::RequestUpgradeLevel() {
    ExecuteCloudScript<RequestData<bool>>(
        kRequestUpgradeLevel, nullptr, true, {LocalPlayerBackendID(), nullptr, nullptr},
        [](const platform::backend::CloudScriptResult&, const RequestData<bool>&) {},
        [](const platform::backend::BackendError&, const RequestData<bool>&) {});
}

// Follows the same pattern as RequestUpgradeLevel: the answer is dropped, and the stored record
// keeps its old amounts until it is loaded again.
void BackendDataManager::RequestAddCoinGold() {
    ExecuteCloudScript<RequestData<bool>>(
        kRequestAddCoinGold, nullptr, true, {LocalPlayerBackendID(), nullptr, nullptr},
        [](const platform::backend::CloudScriptResult&, const RequestData<bool>&) {},
        [](const platform::backend::BackendError&, const RequestData<bool>&) {});
}

// Differs from the two operations above in leaving a trace: the attempt is logged before it is
// sent, and a failure logs the backend's message. A success stays silent and leaves the stored
// record unchanged.
void BackendDataManager::RequestResetUpgradeWeapons() {
    engine::Log("TRYING TO RESET WEAPONS");
    ExecuteCloudScript<RequestData<bool>>(
        kRequestResetUpgradeWeapons, nullptr, true, {LocalPlayerBackendID(), nullptr, nullptr},
        [](const platform::backend::CloudScriptResult&, const RequestData<bool>&) {},
        [](const platform::backend::BackendError& error, const RequestData<bool>&) { engine::LogError(error.Message); });
}

}  // namespace PlayerService::Data
