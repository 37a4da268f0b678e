/*
 * Loads four JSON content files on demand, checks them and keeps the parsed results for later
 * calls. Each getter passes its cache, path and parse function to Load, which reads the file and
 * runs the parser. The parsers lean on small checking helpers that report a problem by throwing,
 * so one bad entry rejects its whole file. Load turns such an exception into a log line and an
 * error result, and leaves the cache empty so that the next call tries again.
 */
#include "platform/backend/server/BackendContent.h"

#include "platform/engine/Assets.h"
#include "platform/engine/Log.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <set>
#include <stdexcept>

namespace platform::backend {
namespace {

using nlohmann::json;

// Ends the parse by exception; Load catches it and uses the text as the problem. Being noreturn,
// it lets the helpers use the iterator after the check without another branch.
[[noreturn]] void Bad(const std::string& problem) { throw std::runtime_error(problem); }

// The key must be present, and null is refused too. An empty text passes, so callers that need
// content, as for ItemId, test for that themselves.
std::string String(const json& j, const char* key, const std::string& where) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_string()) Bad(where + ": \"" + key + "\" must be a text");
    return it->get<std::string>();
}

// A missing key and null both give an empty text, while another type still fails instead of being
// ignored.
std::string OptionalString(const json& j, const char* key, const std::string& where) {
    const auto it = j.find(key);
    if (it == j.end() || it->is_null()) return {};
    if (!it->is_string()) Bad(where + ": \"" + key + "\" must be a text");
    return it->get<std::string>();
}

// A whole number in [low, high].
int64_t Integer(const json& j, const std::string& where, int64_t low, int64_t high) {
    // A number written with a fraction, such as 3.0, is stored as floating point and refused.
    if (!j.is_number_integer()) Bad(where + " must be a whole number");
    // An unsigned value above high is replaced by high + 1 so that the range check refuses it.
    // Read directly as int64, 18446744073709551615 would become -1 and pass where negative numbers
    // are allowed. This needs a high that is not negative and is below the int64 maximum.
    const int64_t value = j.is_number_unsigned() && j.get<uint64_t>() > static_cast<uint64_t>(high)
                              ? high + 1
                              : j.get<int64_t>();
    if (value < low || value > high) {
        Bad(where + " must be from " + std::to_string(low) + " to " + std::to_string(high));
    }
    return value;
}

// Returns a reference into j, not a copy, so it is valid only while j lives. Array does the same.
const json& Object(const json& j, const char* key, const std::string& where) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_object()) Bad(where + ": \"" + key + "\" must be an object");
    return *it;
}

const json& Array(const json& j, const char* key, const std::string& where) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_array()) Bad(where + ": \"" + key + "\" must be an array");
    return *it;
}

std::map<std::string, uint32_t> Prices(const json& j, const std::string& where) {
    if (!j.is_object()) Bad(where + " must be an object of currency code to amount");
    std::map<std::string, uint32_t> out;
    for (const auto& [code, amount] : j.items()) {
        if (code.empty()) Bad(where + ": a currency code is empty");
        // Amounts run from 0 to 4294967295. Codes only have to be non-empty here; the stricter
        // IsCurrencyCode test applies to the new-account file.
        out[code] = static_cast<uint32_t>(Integer(amount, where + "/" + code, 0, std::numeric_limits<uint32_t>::max()));
    }
    return out;
}

std::vector<std::string> Texts(const json& j, const std::string& where) {
    if (!j.is_array()) Bad(where + " must be an array of texts");
    std::vector<std::string> out;
    for (const auto& t : j) {
        // One element of another type fails the whole list; it is not skipped.
        if (!t.is_string()) Bad(where + " must be an array of texts");
        out.push_back(t.get<std::string>());
    }
    return out;
}

// A value that is JSON text: a string is taken as it stands, anything else is written compactly.
std::string JsonText(const json& j) { return j.is_string() ? j.get<std::string>() : j.dump(); }

std::chrono::system_clock::time_point ParseUtc(const std::string& text, const std::string& where) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char z = 0;
    int consumed = 0;
    // The seventh conversion takes the zone letter, and %n stores how many characters were read
    // without adding to the count of 7. For "2024-05-01T12:00:00Z" that is 20, the full length;
    // one more character at the end makes the lengths differ and the text is refused. A seconds
    // value of 60 is refused as well.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c%n", &y, &mo, &d, &h, &mi, &s, &z, &consumed) != 7 ||
        z != 'Z' || consumed != static_cast<int>(text.size()) || h > 23 || mi > 59 || s > 59) {
        Bad(where + " must be a UTC time like \"2024-05-01T12:00:00Z\"");
    }
    const std::chrono::year_month_day date{std::chrono::year(y), std::chrono::month(static_cast<unsigned>(mo)),
                                           std::chrono::day(static_cast<unsigned>(d))};
    // Catches days that the pattern lets through: 2024-02-30 fails, while 2024-02-29 passes
    // because 2024 is a leap year.
    if (!date.ok()) Bad(where + " is not a calendar date");
    return std::chrono::sys_days(date) + std::chrono::hours(h) + std::chrono::minutes(mi) + std::chrono::seconds(s);
}

// The first problem stops the parse, so a returned catalog holds every item of the file, in file
// order.
BackendContent::Catalog ParseCatalog(const json& j) {
    if (!j.is_object()) Bad("the file must hold an object");
    BackendContent::Catalog catalog;
    catalog.CatalogVersion = String(j, "CatalogVersion", "top level");
    std::set<std::string> ids;
    const json& items = Array(j, "Catalog", "top level");
    for (size_t i = 0; i < items.size(); ++i) {
        const json& item = items[i];
        const std::string where = "Catalog item " + std::to_string(i);
        if (!item.is_object()) Bad(where + " must be an object");
        CatalogItem c;
        c.ItemId = String(item, "ItemId", where);
        if (c.ItemId.empty()) Bad(where + ": \"ItemId\" is empty");
        // insert reports false for an id already seen. Ids are compared exactly, so two that
        // differ in letter case count as different.
        if (!ids.insert(c.ItemId).second) Bad(where + ": the item id \"" + c.ItemId + "\" is listed twice");
        c.ItemClass = String(item, "ItemClass", where);
        // An item may name its own version; otherwise it takes the file's. A null here fails,
        // unlike in the optional fields below.
        c.CatalogVersion = item.contains("CatalogVersion") ? String(item, "CatalogVersion", where) : catalog.CatalogVersion;
        c.DisplayName = OptionalString(item, "DisplayName", where);
        c.Description = OptionalString(item, "Description", where);
        if (item.contains("VirtualCurrencyPrices") && !item["VirtualCurrencyPrices"].is_null()) {
            c.VirtualCurrencyPrices = Prices(item["VirtualCurrencyPrices"], where + " VirtualCurrencyPrices");
        }
        if (item.contains("Tags") && !item["Tags"].is_null()) c.Tags = Texts(item["Tags"], where + " Tags");
        if (item.contains("CustomData") && !item["CustomData"].is_null()) c.CustomData = JsonText(item["CustomData"]);
        if (item.contains("Consumable") && !item["Consumable"].is_null()) {
            const json& consumable = Object(item, "Consumable", where);
            // A Consumable object without UsageCount counts as 0 uses, whereas a missing or null
            // Consumable leaves the field unset.
            c.Consumable = CatalogItem::ConsumableData{static_cast<int32_t>(Integer(
                consumable.value("UsageCount", json(0)), where + " Consumable/UsageCount", 0,
                std::numeric_limits<int32_t>::max()))};
        }
        if (item.contains("Bundle") && !item["Bundle"].is_null()) {
            const json& bundle = Object(item, "Bundle", where);
            CatalogItem::BundleData b;
            // Both bundle parts may be left out, but a part that is present must have the right
            // type, and null is refused.
            if (bundle.contains("BundledItems")) b.BundledItems = Texts(bundle["BundledItems"], where + " Bundle/BundledItems");
            if (bundle.contains("BundledVirtualCurrencies")) {
                b.BundledVirtualCurrencies =
                    Prices(bundle["BundledVirtualCurrencies"], where + " Bundle/BundledVirtualCurrencies");
            }
            c.Bundle = std::move(b);
        }
        if (item.contains("IsStackable")) {
            if (!item["IsStackable"].is_boolean()) Bad(where + ": \"IsStackable\" must be true or false");
            c.IsStackable = item["IsStackable"].get<bool>();
        }
        catalog.Items.push_back(std::move(c));
    }
    return catalog;
}

bool IsCurrencyCode(const std::string& code) {
    // Exactly two characters, so "ST" and "G1" pass while "st" and "GEM" do not.
    return code.size() == 2 && std::all_of(code.begin(), code.end(), [](char ch) {
               return (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
           });
}

// VirtualCurrencies, Inventory and Statistics must all be present, even if empty, since Object and
// Array refuse a missing key.
BackendContent::NewAccount ParseNewAccount(const json& j) {
    if (!j.is_object()) Bad("the file must hold an object");
    constexpr int64_t kIntMax = std::numeric_limits<int32_t>::max();
    BackendContent::NewAccount account;
    account.CatalogVersion = String(j, "CatalogVersion", "top level");
    for (const auto& [code, rule] : Object(j, "VirtualCurrencies", "top level").items()) {
        const std::string where = "VirtualCurrencies/" + code;
        if (!IsCurrencyCode(code)) Bad(where + ": a currency code is two capital letters or digits");
        if (!rule.is_object()) Bad(where + " must be an object");
        BackendContent::CurrencyRule r;
        r.Code = code;
        // A missing Initial is 0. It is not compared with RechargeMax, so an account may start
        // above the maximum; Recharged leaves such a balance alone.
        r.Initial = static_cast<int32_t>(Integer(rule.value("Initial", json(0)), where + "/Initial", 0, kIntMax));
        r.RechargeMax = static_cast<int32_t>(Integer(rule.value("RechargeMax", json(0)), where + "/RechargeMax", 0, kIntMax));
        // A RechargeMax of 0 or none means no recharge, and RechargeSeconds is then not read.
        // Otherwise at least 1 second is required, because AccountTransaction::Recharged divides
        // by the period.
        if (r.RechargeMax > 0) {
            if (!rule.contains("RechargeSeconds")) Bad(where + ": a recharging currency needs \"RechargeSeconds\"");
            r.RechargeSeconds = static_cast<int32_t>(Integer(rule["RechargeSeconds"], where + "/RechargeSeconds", 1, kIntMax));
        }
        account.Currencies.push_back(r);
    }
    // Item ids may repeat here, unlike in the catalog, so an account can start with two of the
    // same item.
    const json& inventory = Array(j, "Inventory", "top level");
    for (size_t i = 0; i < inventory.size(); ++i) {
        const json& item = inventory[i];
        const std::string where = "Inventory item " + std::to_string(i);
        if (!item.is_object()) Bad(where + " must be an object");
        BackendContent::StartingItem s;
        s.ItemId = String(item, "ItemId", where);
        if (s.ItemId.empty()) Bad(where + ": \"ItemId\" is empty");
        s.ItemClass = String(item, "ItemClass", where);
        if (item.contains("CustomData")) {
            // Each value must be a text, since the item's custom data is a map of texts; the
            // catalog's CustomData instead accepts any JSON and keeps it as one text.
            for (const auto& [key, value] : Object(item, "CustomData", where).items()) {
                if (!value.is_string()) Bad(where + ": custom data \"" + key + "\" must be a text");
                s.CustomData[key] = value.get<std::string>();
            }
        }
        // Left unset when the key is missing, which is different from a given 0.
        if (item.contains("RemainingUses")) {
            s.RemainingUses = static_cast<int32_t>(Integer(item["RemainingUses"], where + " RemainingUses", 0, kIntMax));
        }
        account.Inventory.push_back(std::move(s));
    }
    for (const auto& [name, value] : Object(j, "Statistics", "top level").items()) {
        if (name.empty()) Bad("Statistics: a statistic name is empty");
        // Statistics may be negative, so the whole int32 range is allowed, unlike for balances and
        // uses.
        account.Statistics.push_back(
            {name, static_cast<int32_t>(Integer(value, "Statistics/" + name, std::numeric_limits<int32_t>::min(), kIntMax))});
    }
    return account;
}

std::map<std::string, std::string> ParseTitleData(const json& j) {
    if (!j.is_object()) Bad("the file must hold an object of key to value");
    std::map<std::string, std::string> out;
    for (const auto& [key, value] : j.items()) {
        if (key.empty()) Bad("a title-data key is empty");
        // A text value is kept without quotes, and other JSON is written out: the number 5 becomes
        // "5" and an object becomes its compact JSON.
        out[key] = JsonText(value);
    }
    return out;
}

std::vector<TitleNewsItem> ParseNews(const json& j) {
    if (!j.is_object()) Bad("the file must hold an object");
    std::vector<TitleNewsItem> out;
    std::set<std::string> ids;
    const json& news = Array(j, "News", "top level");
    for (size_t i = 0; i < news.size(); ++i) {
        const json& entry = news[i];
        const std::string where = "News item " + std::to_string(i);
        if (!entry.is_object()) Bad(where + " must be an object");
        TitleNewsItem n;
        n.NewsId = String(entry, "NewsId", where);
        if (n.NewsId.empty()) Bad(where + ": \"NewsId\" is empty");
        if (!ids.insert(n.NewsId).second) Bad(where + ": the news id \"" + n.NewsId + "\" is listed twice");
        n.Timestamp = ParseUtc(String(entry, "Timestamp", where), where + " Timestamp");
        n.Title = String(entry, "Title", where);
        // Checked by hand because the body may be any JSON type, which String would refuse.
        if (!entry.contains("Body")) Bad(where + ": \"Body\" is missing");
        n.Body = JsonText(entry["Body"]);
        out.push_back(std::move(n));
    }
    // Newest first. The stable sort keeps entries with the same timestamp in file order.
    std::stable_sort(out.begin(), out.end(),
                     [](const TitleNewsItem& a, const TitleNewsItem& b) { return a.Timestamp > b.Timestamp; });
    return out;
}

}  // namespace

// Returns a pointer into Currencies, valid while this object lives and the list is unchanged, or
// null for an unknown code, which ChangeCurrency reports as InvalidParams.
const BackendContent::CurrencyRule* BackendContent::NewAccount::FindCurrency(const std::string& code) const {
    for (const auto& rule : Currencies) {
        if (rule.Code == code) return &rule;
    }
    return nullptr;
}

// Reads no file; a missing or broken one shows up only when its getter is first called.
BackendContent::BackendContent(const LocalBackendOptions& options) : m_options(options) {}

template <class T, class Parse>
BackendResult<std::shared_ptr<const T>> BackendContent::Load(std::shared_ptr<const T>& cache,
                                                             const std::filesystem::path& path, const char* what,
                                                             Parse parse) {
    // Once loaded, the file is not read again by this object, so later edits to it have no effect
    // here.
    if (cache) return cache;
    std::string problem;
    try {
        const engine::Assets folder(path.parent_path());
        // The assignment happens only after reading and parsing have both succeeded, so an
        // exception leaves the cache empty. Callers share one read-only object, which stays alive
        // as long as one of them holds the pointer.
        cache = std::make_shared<const T>(parse(folder.ReadJson(path.filename().string())));
        return cache;
    } catch (const engine::AssetError& e) {
        problem = e.Problem();
    } catch (const std::exception& e) {
        problem = engine::Assets::DescribeException(e);
    }
    // The full path goes to the log only; the error result carries a general message and the
    // problem text.
    engine::LogError("Backend " + std::string(what) + " file " + path.string() + ": " + problem);
    return BackendError(BackendErrorCode::InternalServerError, "The " + std::string(what) + " is not available", problem);
}

BackendResult<std::shared_ptr<const BackendContent::Catalog>> BackendContent::GetCatalog() {
    return Load(m_catalog, m_options.CatalogFile, "catalog", ParseCatalog);
}

// AccountTransaction keeps these rules by reference, so the object behind the pointer has to stay
// alive for as long as the transaction is used.
BackendResult<std::shared_ptr<const BackendContent::NewAccount>> BackendContent::GetNewAccount() {
    return Load(m_newAccount, m_options.NewAccountFile, "new-account provisioning", ParseNewAccount);
}

BackendResult<std::shared_ptr<const std::map<std::string, std::string>>> BackendContent::GetTitleData() {
    return Load(m_titleData, m_options.TitleDataFile, "title data", ParseTitleData);
}

BackendResult<std::shared_ptr<const std::vector<TitleNewsItem>>> BackendContent::GetNews() {
    return Load(m_news, m_options.NewsFile, "news", ParseNews);
}

}  // namespace platform::backend
