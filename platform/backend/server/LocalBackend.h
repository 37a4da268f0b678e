#pragma once
// The game backend server: accounts, device links, display names, currencies, inventories,
// statistics, leaderboards and user data in SQLite, plus the authored catalog, title data and news.
//
// One instance serves every client of the process; every operation is thread-safe (one lock) and
// runs to completion before it returns. Clients do not call the operations on their own threads:
// they Submit requests, which the server's own thread serves (each client's in the order sent), in groups that
// commit together (see Submit). The caller is always the account of the session ticket
// handed out by a login: no operation takes the player to change from an argument. An unknown or
// expired ticket is refused with NotAuthenticated. Every write is one database transaction (or one
// savepoint of its group's transaction) that is committed completely or not at all (WAL journal,
// synchronous=FULL: a committed write survives a crash; its answer comes only after the commit). A write that carries a request id is applied once: a repeat with the same id answers the
// first result. A bad request is logged and answered with InvalidParams; a database or content
// failure is logged and answered with InternalServerError. Tickets and tokens are never logged.
#include "platform/backend/BackendResult.h"
#include "platform/backend/CatalogItem.h"
#include "platform/backend/CloudScriptRequest.h"
#include "platform/backend/CloudScriptResult.h"
#include "platform/backend/DeviceLoginRequest.h"
#include "platform/backend/GetUserDataRequest.h"
#include "platform/backend/ItemInstance.h"
#include "platform/backend/LeaderboardAroundPlayerRequest.h"
#include "platform/backend/LeaderboardEntry.h"
#include "platform/backend/LeaderboardRequest.h"
#include "platform/backend/LinkDeviceRequest.h"
#include "platform/backend/LoginResult.h"
#include "platform/backend/PlayerCombinedInfo.h"
#include "platform/backend/PlayerCombinedInfoRequest.h"
#include "platform/backend/PurchaseItemRequest.h"
#include "platform/backend/TitleNewsItem.h"
#include "platform/backend/UpdateDisplayNameRequest.h"
#include "platform/backend/UpdateUserDataRequest.h"
#include "platform/backend/UserDataResult.h"
#include "platform/backend/server/AccountTransaction.h"
#include "platform/backend/server/BackendContent.h"
#include "platform/backend/server/CloudScriptContext.h"
#include "platform/backend/server/LocalBackendOptions.h"
#include "platform/backend/server/ScriptContent.h"
#include "platform/realtime/RoomDirectory.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace platform::backend {

class SqliteDatabase;
struct LeaderboardDefinition;

class LocalBackend {
public:
    // Opens (or creates) the database and brings its schema up to date. A file that cannot be
    // opened, is no database, or was written by a newer schema is logged and answered with an
    // error; the file is left as it was.
    // A file whose pages are damaged (SQLite's quick check) or whose tables or indexes are not the
    // ones its schema version has counts as one that cannot be used.
    static BackendResult<std::shared_ptr<LocalBackend>> Open(LocalBackendOptions options);
    // Returns at once; the server's own thread opens and checks the database as Open does, then
    // serves the requests submitted meanwhile, which wait for it. A file that cannot be used is
    // logged there (naming it) and the server serves nothing: each request gets done(false) and
    // OpenFailed() turns true, so the owner can stop. The database is closed on that thread too, so
    // its syncs never fall on the caller's.
    static std::shared_ptr<LocalBackend> OpenInBackground(LocalBackendOptions options);
    // True once the database has failed to open in the background.
    bool OpenFailed() const;
    ~LocalBackend();
    LocalBackend(const LocalBackend&) = delete;
    LocalBackend& operator=(const LocalBackend&) = delete;

    // Logs in the account linked to the device. Without one: AccountNotFound, or with
    // CreateAccount a new account, provisioned from the new-account file and linked to the device.
    // InvalidTitleId when the title id is not the configured one.
    BackendResult<LoginResult> LoginWithDeviceId(const DeviceLoginRequest& request);

    // A token with which the room service authenticates the caller (see VerifyRoomServiceToken).
    BackendResult<std::string> GetRoomServiceAuthToken(std::string_view ticket, const std::string& applicationId);
    // True when the token is the last one issued to that player.
    bool VerifyRoomServiceToken(std::string_view playerId, std::string_view token) const;

    // See AccountTransaction::LinkDevice and UnlinkDevice for the codes.
    BackendResult<void> LinkDevice(std::string_view ticket, const LinkDeviceRequest& request);
    BackendResult<void> UnlinkDevice(std::string_view ticket, const std::string& deviceId);

    BackendResult<PlayerCombinedInfo> GetPlayerCombinedInfo(std::string_view ticket,
                                                            const PlayerCombinedInfoRequest& request);

    // Every item of the catalog version; InvalidParams for a version the catalog file does not hold.
    BackendResult<std::vector<CatalogItem>> GetCatalogItems(std::string_view ticket, const std::string& catalogVersion);
    // The requested keys that exist (every key when none is given); each value is JSON text.
    BackendResult<std::map<std::string, std::string>> GetTitleData(std::string_view ticket,
                                                                   const std::vector<std::string>& keys);
    // The newest count entries (10 when none is given; 1 to 100), newest first.
    BackendResult<std::vector<TitleNewsItem>> GetTitleNews(std::string_view ticket, std::optional<int32_t> count);
    BackendResult<std::chrono::system_clock::time_point> GetServerTime(std::string_view ticket);

    // The caller's own data (every key), or another player's Public keys only; AccountNotFound for
    // an unknown player.
    BackendResult<UserDataResult> GetUserData(std::string_view ticket, const GetUserDataRequest& request);
    // Writes the caller's data; the new data version. InvalidParams for a value over
    // kMaxUserDataValueBytes, more than kMaxUserDataKeysPerRequest keys written and removed, or a
    // write that leaves the account more than kMaxUserDataKeysPerAccount keys.
    BackendResult<uint32_t> UpdateUserData(std::string_view ticket, const UpdateUserDataRequest& request);
    // The game keeps small records: its largest value is the public profile, some 110 bytes for each
    // weapon used (1.5 KB for every weapon there is), and it writes at most a few keys at once.
    static constexpr size_t kMaxUserDataValueBytes = 32 * 1024;
    static constexpr size_t kMaxUserDataKeysPerRequest = 32;
    static constexpr size_t kMaxUserDataKeysPerAccount = 128;
    // 3 to 25 printable characters without the markup brackets '<' and '>'; NameNotAvailable when
    // another player has it (letter case ignored).
    BackendResult<std::string> UpdateDisplayName(std::string_view ticket, const UpdateDisplayNameRequest& request);

    // Rows ordered by value, highest first; equal values in the order the accounts were created.
    BackendResult<std::vector<LeaderboardEntry>> GetLeaderboard(std::string_view ticket, const LeaderboardRequest& request);
    // Up to MaxResultsCount rows with the player near the middle (fewer above at the top, more
    // above at the bottom); empty when the player is not on the board.
    BackendResult<std::vector<LeaderboardEntry>> GetLeaderboardAroundPlayer(std::string_view ticket,
                                                                            const LeaderboardAroundPlayerRequest& request);

    // Runs a server-side script of CloudScriptRegistry on the caller's account, in one
    // transaction (a script registered for match results may also change the players it names;
    // one for player reads may read them). The result is the script's answer; a result code that
    // refuses changes nothing. InvalidParams (logged) for an unknown or developer-only script, a
    // revision other than the scripts' own, and arguments that are not the script's; with a
    // request id, a repeat answers the first result. The scripts' content (level table, drop
    // tables, the missions with their rewards) comes from the shipped assets' backend folder.
    BackendResult<CloudScriptResult> ExecuteCloudScript(std::string_view ticket, const CloudScriptRequest& request);
    // Buys a catalog item with virtual currency (see StorePurchase): the items granted. The price
    // is the catalog's; a request with another price or currency is refused with InvalidParams.
    BackendResult<std::vector<ItemInstance>> PurchaseItem(std::string_view ticket, const PurchaseItemRequest& request);

    // Server-side code's way to change the caller's account: runs body inside one write transaction
    // on the session's account and commits only when it succeeds. With a request id, a repeat of the
    // same operation answers the stored first result without running body again; the same id with
    // another operation is RequestIdConflict. The result must be JSON (it is what gets stored).
    // body runs with the server's lock held: it must not call the LocalBackend itself.
    using TransactionBody = std::function<BackendResult<nlohmann::json>(AccountTransaction&)>;
    BackendResult<nlohmann::json> RunAccountTransaction(std::string_view ticket, std::string_view operation,
                                                        const std::string& requestId, const TransactionBody& body);

    std::chrono::system_clock::time_point Now() const;

    // A client's request, served on the server's thread. Serve runs with the lock held, inside the
    // group's transaction and a savepoint of its own; it calls the operations above and answers
    // false for an error answer, whose changes are then rolled back (the others of the group keep
    // theirs). Done runs after the group, off the lock: committed is false when the group's
    // writes were lost (the commit failed), and the request must then answer an error.
    // client names the sender (see AssignClientId): each client's requests wait in a queue of their
    // own, and the queues take turns. 0 is the process's own callers (tools, benchmarks): one shared
    // queue that only the total bound limits.
    struct Request {
        std::function<bool(LocalBackend& server)> serve;
        std::function<void(bool committed)> done;
        uint64_t client = 0;
    };
    // At most this many requests wait; a request beyond it is not served and gets done(false) at once.
    static constexpr size_t kMaxWaitingRequests = 4096;
    // At most this many of them from one client (other than 0), so a flooding client is refused
    // while the others are still served; far above what a game client has in flight.
    static constexpr size_t kMaxWaitingPerClient = 256;
    // A group commits at most this many, so one long queue does not hold every answer back.
    static constexpr size_t kMaxGroupSize = 64;
    // Each login opens a session; an account keeps only its newest few (other devices, a retry).
    static constexpr size_t kMaxSessionsPerAccount = 4;

    // Hands the request to the server's thread (started on the first request) and returns at once.
    // Requests that wait together are served as one group (one transaction, one sync), taking one
    // request from each waiting client in turn; one client's requests keep their order. Thread-safe.
    // The thread ends with the server, after serving what still waits.
    void Submit(Request request);
    // A new client's id for Request::client (never 0). Thread-safe.
    uint64_t AssignClientId();

    // Sessions currently held (expired ones go at the next sweep).
    size_t SessionCount() const;

    // The room server's directory of rooms, members and masters (trusted, in this process). With
    // it a script of match results may name another player when the caller is the current master
    // of a room that player is in, once per player and match (the room's sequence); a request id
    // then answers for that player and match, whoever repeats it (a new master). Without it, or
    // otherwise, such a call is refused with InvalidParams (logged). Not kept alive here.
    void SetRoomDirectory(std::weak_ptr<const realtime::RoomDirectory> rooms);

private:
    struct Session {
        int64_t accountId = 0;
        std::string playerId;
        std::chrono::system_clock::time_point expires;
    };

    enum class OpenState { Opening, Open, Failed };

    LocalBackend(LocalBackendOptions options, bool openNow);
    // Opens, checks and migrates the database; throws on a file that cannot be used.
    void OpenDatabase();
    void Migrate();
    void CheckSchema();
    // A direct call on a server opening in the background waits for it; false when it failed.
    bool WaitUntilOpen();
    // The background server's thread: open, serve, close.
    void RunInBackground();
    void RefuseRequests();
    std::chrono::system_clock::time_point NowLocked() const;
    BackendResult<Session> Authenticate(std::string_view ticket);
    template <class T, class F>
    BackendResult<T> Serve(const char* operation, F&& f);
    // The request id is kept for resultScope's account (the caller's when none is given).
    BackendResult<nlohmann::json> RunIdempotent(const Session& session, std::string_view operation,
                                                const std::string& requestId, const TransactionBody& body,
                                                std::optional<int64_t> resultScope = std::nullopt);
    // For a script of match results that names another player: the grant, or the refusal.
    BackendResult<std::optional<CloudScriptContext::MatchGrant>> GrantFor(const Session& caller, std::string_view script,
                                                                          const nlohmann::json& arguments);
    std::vector<LeaderboardEntry> ReadBoard(const LeaderboardDefinition& board, int64_t start, int64_t count);
    void AddSession(const std::string& ticket, Session session);
    void SweepSessions();
    void ServeRequests();
    void ServeGroup(std::vector<Request>& group);
    bool BeginGroup();

    // Recursive: the server's thread holds it for a whole group while the operations take it again.
    mutable std::recursive_mutex m_mutex;
    LocalBackendOptions m_options;
    std::unique_ptr<SqliteDatabase> m_db;
    BackendContent m_content;
    ScriptContent m_scriptContent;
    std::mt19937_64 m_random;
    std::unordered_map<std::string, Session> m_sessions;        // ticket -> session
    std::unordered_map<int64_t, std::deque<std::string>> m_accountSessions;  // account -> tickets, oldest first
    std::chrono::system_clock::time_point m_nextSessionSweep;  // expired sessions are dropped then
    std::unordered_map<std::string, std::string> m_roomTokens;  // player id -> last room-service token
    bool m_groupFailureLogged = false;                          // a failing commit is logged once
    std::weak_ptr<const realtime::RoomDirectory> m_rooms;

    // One client's waiting requests, oldest first.
    struct ClientQueue {
        std::deque<Request> requests;
        bool overflowLogged = false;  // its full share is logged once until the queue empties
    };

    // The requests waiting for the server's thread; all guarded by m_requestMutex.
    std::mutex m_requestMutex;
    std::condition_variable m_requestReady;
    std::unordered_map<uint64_t, ClientQueue> m_queues;  // client -> its requests; no empty queue
    std::deque<uint64_t> m_turns;                        // the clients with requests, next served first
    size_t m_waiting = 0;                                // requests in every queue
    uint64_t m_lastClientId = 0;
    bool m_stopping = false;
    bool m_overflowLogged = false;
    std::thread m_thread;  // started by the first Submit, or with a background open

    mutable std::mutex m_openMutex;
    std::condition_variable m_openChanged;
    OpenState m_openState = OpenState::Opening;  // guarded by m_openMutex
};

}  // namespace platform::backend
