/*
 * Opens a LocalBackend for tests and wraps its calls in short helpers. Login gives the session
 * ticket that the other account helpers take. Set-up helpers change the account through Apply,
 * inside an account transaction, while the reading helpers ask GetPlayerCombinedInfo for just the
 * parts they need. Run and Buy hand errors back for the test to judge, whereas a failed set-up
 * marks the test as failed. The backend's clock reads m_now, so SetTime and Advance move time for
 * everything that uses it.
 */
#include "tests/platform/backend/ScriptTestSupport.h"

namespace torvex::test {

using platform::backend::AccountTransaction;
using platform::backend::BackendResult;
using Json = nlohmann::json;

// m_now holds a raw tick count in SysTime's own unit, which the Clock lambda turns back into a
// time point. Keep both sides on that unit, since its length differs between platforms.
ScriptServer::ScriptServer(const std::function<void(platform::backend::LocalBackendOptions&)>& configure)
    : m_now(std::make_shared<std::atomic<int64_t>>(TestStartTime().time_since_epoch().count())) {
    platform::backend::LocalBackendOptions options;
    // Long enough for tickets to outlast tests that advance the clock by days. It is set before
    // configure runs, so a test can still choose a shorter lifetime.
    options.SessionLifetime = std::chrono::hours(24 * 365);
    if (configure) configure(options);
    // Set after configure so that it replaces any clock chosen there. The lambda holds its own
    // shared_ptr, so the counter lives as long as the backend keeps the clock, even past this
    // object.
    options.Clock = [now = m_now] { return SysTime(SysTime::duration(now->load())); };
    auto opened = platform::backend::LocalBackend::Open(options);
    // Throws because a constructor cannot use the ASSERT macros, which return from the function.
    if (!opened) throw std::runtime_error("ScriptServer: " + opened.Error().Report());
    m_server = opened.Value();
}

// Uses EXPECT because ASSERT needs a void function. After a failed login the test therefore goes
// on with an empty ticket.
std::string ScriptServer::Login(const std::string& deviceId) {
    auto result = m_server->LoginWithDeviceId(DeviceLogin(deviceId));
    EXPECT_TRUE(result.Ok());
    return result.Ok() ? result.Value().SessionTicket : std::string();
}

std::string ScriptServer::PlayerId(const std::string& ticket) {
    return m_server->GetPlayerCombinedInfo(ticket, {}).Value().PlayerId;
}

// An Ok result means only that the call returned no error. A script can still refuse by answering
// with a code string, which CodeOf reads.
BackendResult<Json> ScriptServer::Run(const std::string& ticket, const std::string& script, const Json& arguments,
                                      const std::string& requestId) {
    platform::backend::CloudScriptRequest request;
    request.FunctionName = script;
    request.FunctionParameter = arguments;
    request.Revision = platform::backend::CloudScriptRequest::RevisionSelection::Specific;
    request.SpecificRevision = 360;
    request.GenerateEvent = true;
    request.RequestId = requestId;
    auto result = m_server->ExecuteCloudScript(ticket, request);
    if (!result) return result.Error();
    return result.Value().FunctionResult;
}

// The price is sent exactly as given and not looked up in the catalog, which lets tests send wrong
// ones.
BackendResult<std::vector<platform::backend::ItemInstance>> ScriptServer::Buy(const std::string& ticket, const std::string& itemId,
                                                                    const std::string& currency, int32_t price,
                                                                    const std::string& requestId) {
    platform::backend::PurchaseItemRequest request;
    request.ItemId = itemId;
    request.VirtualCurrency = currency;
    request.Price = price;
    request.RequestId = requestId;
    return m_server->PurchaseItem(ticket, request);
}

namespace {

// ASSERT_TRUE returns from Apply alone, so the calling test is marked as failed but carries on
// with the account not set up.
void Apply(platform::backend::LocalBackend& server, const std::string& ticket,
           const std::function<BackendResult<void>(AccountTransaction&)>& change) {
    auto result = server.RunAccountTransaction(ticket, "TestSetUp", {}, [&](AccountTransaction& t) -> BackendResult<Json> {
        auto r = change(t);
        if (!r) return r.Error();
        return Json::object();
    });
    ASSERT_TRUE(result.Ok()) << result.Error().Report();
}

}  // namespace

void ScriptServer::SetCurrency(const std::string& ticket, const std::string& code, int32_t balance) {
    Apply(*m_server, ticket, [&](AccountTransaction& t) -> BackendResult<void> {
        // A currency the map lacks reads as 0, so the whole balance is then added.
        const int32_t now = t.GetVirtualCurrencies()[code];
        // The target is reached by a difference that is not negative for balances of 0 or more:
        // going from 1000000 to 19999 subtracts 980001, and an equal balance adds 0.
        auto r = balance >= now ? t.AddVirtualCurrency(code, balance - now) : t.SubtractVirtualCurrency(code, now - balance);
        if (!r) return r.Error();
        return {};
    });
}

void ScriptServer::SetStatistic(const std::string& ticket, const std::string& name, int32_t value) {
    Apply(*m_server, ticket, [&](AccountTransaction& t) { return t.SetStatistic(name, value); });
}

// uses is passed on as given; an empty value is not turned into 1 here.
void ScriptServer::Grant(const std::string& ticket, const std::string& itemId, const std::string& itemClass,
                         std::map<std::string, std::string> customData, std::optional<int32_t> uses) {
    Apply(*m_server, ticket, [&](AccountTransaction& t) -> BackendResult<void> {
        auto r = t.GrantItem({itemId, itemClass, {}, customData, uses});
        if (!r) return r.Error();
        return {};
    });
}

void ScriptServer::SetWeapon(const std::string& ticket, const std::string& weaponId, const std::string& level,
                             const std::string& skin) {
    Apply(*m_server, ticket, [&](AccountTransaction& t) -> BackendResult<void> {
        // An owned weapon is changed in place and keeps its instance id; granting again would add
        // a second one. Returning straight after the update also keeps the loop from walking on
        // through an inventory that has just changed.
        for (const auto& item : t.GetInventory()) {
            if (item.ItemClass == "Weapon" && item.ItemId == weaponId) {
                auto r = t.UpdateItemCustomData(item.ItemInstanceId, {{"Level", level}, {"Skin", skin}});
                if (!r) return r.Error();
                return {};
            }
        }
        auto r = t.GrantItem({weaponId, "Weapon", {}, {{"Level", level}, {"Skin", skin}}, std::nullopt});
        if (!r) return r.Error();
        return {};
    });
}

std::map<std::string, int32_t> ScriptServer::Currencies(const std::string& ticket) {
    platform::backend::PlayerCombinedInfoRequest r;
    r.GetUserVirtualCurrency = true;
    // The flag set above is what asks for this optional part, so the two must stay together. The
    // map is returned by value because the result it comes from is a temporary.
    return *m_server->GetPlayerCombinedInfo(ticket, r).Value().UserVirtualCurrency;
}

int32_t ScriptServer::Statistic(const std::string& ticket, const std::string& name) {
    platform::backend::PlayerCombinedInfoRequest r;
    r.GetPlayerStatistics = true;
    // Kept in a local because the loop below refers into it; looping over a member of the
    // temporary result could leave a dangling reference.
    const auto info = m_server->GetPlayerCombinedInfo(ticket, r).Value();
    for (const auto& s : *info.PlayerStatistics) {
        if (s.StatisticName == name) return s.Value;
    }
    // A statistic that was never set looks the same as one set to 0.
    return 0;
}

std::vector<platform::backend::ItemInstance> ScriptServer::Inventory(const std::string& ticket) {
    platform::backend::PlayerCombinedInfoRequest r;
    r.GetUserInventory = true;
    return *m_server->GetPlayerCombinedInfo(ticket, r).Value().UserInventory;
}

// An owned weapon without custom data also gives an empty map.
std::map<std::string, std::string> ScriptServer::Weapon(const std::string& ticket, const std::string& weaponId) {
    for (const auto& item : Inventory(ticket)) {
        if (item.ItemClass == "Weapon" && item.ItemId == weaponId) return item.CustomData;
    }
    return {};
}

int32_t ScriptServer::Chests(const std::string& ticket, const std::string& chestId) {
    int32_t count = 0;
    for (const auto& item : Inventory(ticket)) {
        // Adds up every stack of the chest, so stacks of 5 and 1 count as 6. An item without a use
        // count adds 0.
        if (item.ItemId == chestId) count += item.RemainingUses.value_or(0);
    }
    return count;
}

Json ScriptServer::Snapshot(const std::string& ticket) {
    platform::backend::PlayerCombinedInfoRequest r;
    r.GetUserVirtualCurrency = true;
    r.GetUserInventory = true;
    r.GetPlayerStatistics = true;
    r.GetUserData = true;
    const auto info = m_server->GetPlayerCombinedInfo(ticket, r).Value();
    // The empty array and objects are made up front, so an account without items gives [] and not
    // null.
    Json out = {{"Currencies", *info.UserVirtualCurrency}, {"Inventory", Json::array()}, {"Statistics", Json::object()},
                {"UserData", Json::object()}};
    for (const auto& item : *info.UserInventory) {
        // Instance ids are included, so swapping an item for an identical one shows as a change.
        // The array keeps the backend's order, so a reordering shows too. A missing use count
        // becomes null, which differs from 0.
        out["Inventory"].push_back({{"Id", item.ItemInstanceId}, {"Item", item.ItemId}, {"Class", item.ItemClass},
                                    {"Data", item.CustomData},
                                    {"Uses", item.RemainingUses ? Json(*item.RemainingUses) : Json()}});
    }
    for (const auto& s : *info.PlayerStatistics) out["Statistics"][s.StatisticName] = s.Value;
    for (const auto& [key, record] : *info.UserData) out["UserData"][key] = record.Value;
    return out;
}

const std::vector<platform::backend::CatalogItem>& ScriptServer::Catalog() {
    // The first call logs in an extra account to read the catalog, which matters to a test that
    // counts accounts. Later calls return the same vector, so references into it stay good while
    // this object lives.
    if (m_catalog.empty()) {
        const std::string ticket = Login("TX-catalog-reader");
        m_catalog = m_server->GetCatalogItems(ticket, "OfflineCatalog").Value();
    }
    return m_catalog;
}

std::string CodeOf(const BackendResult<Json>& result) {
    // The error test comes first so that Value is read only on success. The type test is needed
    // because get<std::string> throws on other JSON: an answer of true gives "".
    if (!result || !result.Value().is_string()) return {};
    return result.Value().get<std::string>();
}

}  // namespace torvex::test
