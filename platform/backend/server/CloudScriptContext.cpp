/*
 * Gives a running cloud script its view of one request: the caller, other players within its
 * reach, title data, and the ways to refuse or fail. Other accounts are opened on first use and
 * kept until the context ends, all on the same database and with the same time.
 */
#include "platform/backend/server/CloudScriptContext.h"

#include "platform/backend/server/SqliteDatabase.h"
#include "platform/engine/Log.h"

namespace platform::backend {

CloudScriptContext::CloudScriptContext(const Server& server, AccountTransaction& caller, int64_t callerAccountId,
                                       Reach reach, const std::string& script, const nlohmann::json& arguments)
    : m_server(server),
      m_caller(caller),
      m_callerRecords(server.Db, callerAccountId, server.Now),
      m_reach(reach),
      m_script(script),
      m_arguments(script, arguments) {}

CloudScriptContext::~CloudScriptContext() = default;

BackendResult<CloudScriptContext::Player> CloudScriptContext::FindPlayer(const std::string& playerId) {
    // Comes before the reach checks, so the caller's own id works for every script and never opens
    // a second AccountTransaction on the same account.
    if (playerId == m_caller.PlayerId()) return Caller();
    if (m_reach == Reach::Caller) return Fault("the script may not reach another player's account");
    // A script of match results reaches exactly the player its grant names; without a grant it
    // reaches nobody but the caller.
    if (m_reach == Reach::MatchResults && (!m_server.Grant || m_server.Grant->PlayerId != playerId)) {
        engine::LogError("Backend cloud script " + m_script + ": another player's results come only from the master of his room");
        return BackendError(BackendErrorCode::InvalidParams, "Only the master of the player's room may send his results");
    }
    const auto found = m_others.find(playerId);
    // Repeated lookups share one account and one records object, so a script never works on two
    // separate copies of a player.
    if (found != m_others.end()) return Player{*found->second.account, *found->second.records};
    SqliteStatement& s = m_server.Db.Prepare("SELECT id FROM accounts WHERE backend_id = ?");
    s.Bind(playerId);
    if (!s.Step()) return BackendError(BackendErrorCode::AccountNotFound, "User not found");
    const int64_t accountId = s.Int64(0);
    s.Reset();
    Other other;
    other.account = std::make_unique<AccountTransaction>(m_server.Db, accountId, playerId, m_server.Rules, m_server.Now,
                                                         m_server.Random);
    other.records = std::make_unique<ScriptRecords>(m_server.Db, accountId, m_server.Now);
    // The map owns the objects through pointers, so the references handed out stay valid while
    // more players are added, until the context is destroyed.
    Other& stored = m_others.emplace(playerId, std::move(other)).first->second;
    return Player{*stored.account, *stored.records};
}

BackendResult<nlohmann::json> CloudScriptContext::TitleValue(const std::string& key) {
    auto data = m_server.Content.GetTitleData();
    if (!data) return data.Error();
    const auto it = data.Value()->find(key);
    if (it == data.Value()->end()) return Fault("the title data has no \"" + key + "\"");
    // Each stored value is itself JSON text: 5 reads as a number, while a bare word without quotes
    // is a fault.
    nlohmann::json value = nlohmann::json::parse(it->second, nullptr, false);
    if (value.is_discarded()) return Fault("the title data \"" + key + "\" is not JSON");
    return value;
}

nlohmann::json CloudScriptContext::Refuse(ScriptResultCode code) {
    // Only sets the flag and builds the answer; nothing is undone here. The script should return
    // the text at once, and whoever runs it must check Refused() to discard the changes.
    m_refused = true;
    return ToText(code);
}

BackendError CloudScriptContext::Fault(const std::string& problem) const {
    // The details go to the log only; the client gets the general message. The refused flag stays
    // untouched, since an error is a separate way to end.
    engine::LogError("Backend cloud script " + m_script + ": " + problem);
    return BackendError(BackendErrorCode::InternalServerError, "Internal server error");
}

}  // namespace platform::backend
