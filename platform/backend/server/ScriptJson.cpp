/*
 * Turns item instances into JSON and back, with their purchase time as fixed-width UTC text.
 * ItemToJson writes through TimeText and ItemFromJson reads through ParseTime, so the two time
 * functions must agree on one format or stored items can no longer be read. Times keep whole
 * milliseconds only.
 */
#include "platform/backend/server/ScriptJson.h"

#include "platform/backend/server/UnixTime.h"

#include <cstdio>
#include <stdexcept>

namespace platform::backend {

std::string ScriptJson::TimeText(std::chrono::system_clock::time_point t) {
    using namespace std::chrono;
    const int64_t ms = ToUnixMs(t);
    // Rounding down, not toward zero, keeps inDay non-negative before 1970: -1 ms falls on
    // 1969-12-31 with inDay 86399999, giving 23:59:59.999.
    const auto day = floor<days>(sys_time<milliseconds>(milliseconds(ms)));
    const year_month_day date{day};
    const int64_t inDay = ms - duration_cast<milliseconds>(day.time_since_epoch()).count();
    char buffer[40];
    // An inDay of 45296007 prints as 12:34:56.007.
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02lld:%02lld:%02lld.%03lldZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<long long>(inDay / 3600000), static_cast<long long>(inDay / 60000 % 60),
                  static_cast<long long>(inDay / 1000 % 60), static_cast<long long>(inDay % 1000));
    return buffer;
}

std::optional<std::chrono::system_clock::time_point> ScriptJson::ParseTime(std::string_view text) {
    using namespace std::chrono;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0, consumed = 0;
    const std::string copy(text);
    // %n is not among the seven conversions and is reached only after the Z matched; without it
    // consumed stays 0. Comparing it with the length also refuses text after the Z.
    if (std::sscanf(copy.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d.%3dZ%n", &y, &mo, &d, &h, &mi, &s, &ms, &consumed) != 7 ||
        consumed != static_cast<int>(copy.size()) || h > 23 || mi > 59 || s > 59) {
        return std::nullopt;
    }
    const year_month_day date{year(y), month(static_cast<unsigned>(mo)), day(static_cast<unsigned>(d))};
    // Refuses days the calendar lacks, such as 2023-02-29.
    if (!date.ok()) return std::nullopt;
    const auto t = sys_days(date) + hours(h) + minutes(mi) + seconds(s) + milliseconds(ms);
    return time_point_cast<system_clock::duration>(t);
}

nlohmann::json ScriptJson::ItemToJson(const ItemInstance& item) {
    nlohmann::json out = {{"ItemId", item.ItemId},
                          {"ItemInstanceId", item.ItemInstanceId},
                          {"ItemClass", item.ItemClass},
                          {"CatalogVersion", item.CatalogVersion},
                          {"CustomData", item.CustomData}};
    if (item.RemainingUses) out["RemainingUses"] = *item.RemainingUses;
    out["PurchaseDate"] = TimeText(item.PurchaseDate);
    return out;
}

ItemInstance ScriptJson::ItemFromJson(const nlohmann::json& json) {
    ItemInstance item;
    item.ItemId = json.at("ItemId").get<std::string>();
    item.ItemInstanceId = json.at("ItemInstanceId").get<std::string>();
    item.ItemClass = json.at("ItemClass").get<std::string>();
    item.CatalogVersion = json.at("CatalogVersion").get<std::string>();
    item.CustomData = json.at("CustomData").get<std::map<std::string, std::string>>();
    if (json.contains("RemainingUses")) item.RemainingUses = json.at("RemainingUses").get<int32_t>();
    const auto date = ParseTime(json.at("PurchaseDate").get<std::string>());
    // Turns an unreadable time into an exception, so it fails the same way as a missing key, which
    // at() reports by throwing.
    if (!date) throw std::runtime_error("a stored purchase date is not a time");
    item.PurchaseDate = *date;
    return item;
}

}  // namespace platform::backend
