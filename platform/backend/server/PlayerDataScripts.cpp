/*
 * Builds the view of a player that others may read, for one id or for a list. Both requests go
 * through PublicForm, so what is disclosed is decided in one place and a list entry has the same
 * shape as a single answer. They differ on an unknown id: the single request returns the error,
 * the list request skips the id.
 */
#include "platform/backend/server/PlayerDataScripts.h"

#include "platform/backend/server/ScriptJson.h"

#include <string>
#include <vector>

namespace platform::backend {
namespace {

using nlohmann::json;

BackendResult<json> PublicForm(CloudScriptContext& context, const std::string& playerId) {
    auto player = context.FindPlayer(playerId);
    if (!player) return player.Error();
    AccountTransaction& account = player.Value().Account;
    json statistics = json::array();
    for (const auto& statistic : account.GetStatistics()) {
        statistics.push_back({{"StatisticName", statistic.StatisticName}, {"Value", statistic.Value}});
    }
    json inventory = json::array();
    for (const ItemInstance& item : account.GetInventory()) {
        // Items of other classes are dropped here, which keeps chests and skins out of the answer.
        if (item.ItemClass == "Weapon") inventory.push_back(ScriptJson::ItemToJson(item));
    }
    json userData = json::object();
    for (const auto& [key, record] : account.GetUserData({}, true)) {
        userData[key] = {{"Value", record.Value}, {"LastUpdated", ScriptJson::TimeText(record.LastUpdated)}};
    }
    return json{{"PlayFabId", playerId},
                {"InfoResultPayload",
                 {{"AccountInfo", {{"Created", ScriptJson::TimeText(account.Created())}}},
                  {"PlayerProfile", {{"PlayerId", playerId}, {"DisplayName", account.DisplayName()}}},
                  {"PlayerStatistics", std::move(statistics)},
                  {"UserInventory", std::move(inventory)},
                  {"UserData", std::move(userData)}}}};
}

}  // namespace

BackendResult<json> PlayerDataScripts::RequestPlayfabData(CloudScriptContext& context) {
    return PublicForm(context, context.Arguments().Text("PlayFabId"));
}

BackendResult<json> PlayerDataScripts::RequestAllPlayfabData(CloudScriptContext& context) {
    const ScriptArguments& args = context.Arguments();
    const std::vector<std::string> ids = args.Texts("PlayFabIdList", kMaxPlayers);
    // Texts has already capped the list at kMaxPlayers, so the cast loses nothing.
    if (args.Int("Length") != static_cast<int32_t>(ids.size())) args.Reject("\"Length\" is not the length of the list");
    json forms = json::array();
    for (const std::string& id : ids) {
        auto form = PublicForm(context, id);
        // The answer can be shorter than the list, so a form has to be matched by its "PlayFabId",
        // not by its position. Any other failure ends the whole request and discards the forms
        // already built.
        if (form) {
            forms.push_back(std::move(form.Value()));
        } else if (form.Error().Code != BackendErrorCode::AccountNotFound) {
            return form.Error();
        }
    }
    return forms;
}

}  // namespace platform::backend
