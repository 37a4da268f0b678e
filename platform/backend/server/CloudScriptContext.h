#pragma once
// What a running cloud script works with: its arguments, the caller's account and records inside
// the request's one transaction, the server's content, and its random numbers. Scripts registered
// for match results may change other players' accounts, and those for player reads may read them;
// every other script reaches the caller's account only.
//
// A script that answers with a refusal code (Refuse) has every change it made discarded; one that
// answers with an error has the whole request rolled back.
#include "platform/backend/BackendResult.h"
#include "platform/backend/server/AccountTransaction.h"
#include "platform/backend/server/BackendContent.h"
#include "platform/backend/server/ScriptArguments.h"
#include "platform/backend/server/ScriptContent.h"
#include "platform/backend/server/ScriptRecords.h"
#include "platform/backend/server/ScriptResultCode.h"
#include "platform/realtime/RoomDirectory.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace platform::backend {

class SqliteDatabase;

class CloudScriptContext {
public:
    // Whose accounts a script reaches.
    enum class Reach : int32_t {
        Caller = 0,        // the caller's own
        MatchResults = 1,  // any player's, to apply a match's results
        PlayerReads = 2,   // any player's, to read what every player may see
    };
    // Whom a script of match results names and for which matches, from the room server's ledger:
    // the ended matches the player was in to the end whose results the caller may send (his own,
    // or as the room's current master), and those the player left mid-match in a room the caller
    // is the master of (his settlement). None of either for the caller: a bot match, which no
    // server sees.
    struct MatchGrant {
        std::string PlayerId;
        int64_t Room = 0;  // the first match's room: the scope of one upload's request id
        std::vector<realtime::LedgerMatch> Ended;
        std::vector<realtime::LedgerMatch> Left;
    };
    struct Server {
        SqliteDatabase& Db;
        const BackendContent::NewAccount& Rules;
        BackendContent& Content;
        ScriptContent& Scripts;
        std::mt19937_64& Random;
        std::chrono::system_clock::time_point Now;
        std::optional<MatchGrant> Grant = std::nullopt;
    };
    struct Player {
        AccountTransaction& Account;
        ScriptRecords& Records;
    };

    CloudScriptContext(const Server& server, AccountTransaction& caller, int64_t callerAccountId, Reach reach,
                       const std::string& script, const nlohmann::json& arguments);
    ~CloudScriptContext();
    CloudScriptContext(const CloudScriptContext&) = delete;
    CloudScriptContext& operator=(const CloudScriptContext&) = delete;

    const ScriptArguments& Arguments() const { return m_arguments; }
    Player Caller() { return {m_caller, m_callerRecords}; }
    // The player's account in this request's transaction (the caller's own for the caller's id).
    // AccountNotFound for an unknown player; InternalServerError (logged) for a script whose reach
    // is only the caller; for a script of match results, InvalidParams (logged) for any other
    // player than the one of the request's grant.
    BackendResult<Player> FindPlayer(const std::string& playerId);

    BackendResult<std::shared_ptr<const BackendContent::Catalog>> Catalog() { return m_server.Content.GetCatalog(); }
    // A title-data value read as JSON; InternalServerError (logged) when it is missing or no JSON.
    BackendResult<nlohmann::json> TitleValue(const std::string& key);
    ScriptContent& Scripts() { return m_server.Scripts; }
    const BackendContent::NewAccount& Rules() const { return m_server.Rules; }
    std::mt19937_64& Random() { return m_server.Random; }
    std::chrono::system_clock::time_point Now() const { return m_server.Now; }
    const std::string& Script() const { return m_script; }
    // The grant of a script of match results; none for the others.
    const MatchGrant* Grant() const { return m_server.Grant ? &*m_server.Grant : nullptr; }

    // The answer for a refusal: the code's text. Every change the script made is discarded.
    nlohmann::json Refuse(ScriptResultCode code);
    bool Refused() const { return m_refused; }

    // A fault of the server's content or code: logged, answered with InternalServerError.
    BackendError Fault(const std::string& problem) const;

private:
    struct Other {
        std::unique_ptr<AccountTransaction> account;
        std::unique_ptr<ScriptRecords> records;
    };

    const Server m_server;
    AccountTransaction& m_caller;
    ScriptRecords m_callerRecords;
    Reach m_reach;
    std::string m_script;
    ScriptArguments m_arguments;
    std::map<std::string, Other> m_others;  // by player id
    bool m_refused = false;
};

}  // namespace platform::backend
