/*
 * Serves accounts, sessions, player data, leaderboards, cloud scripts and purchases from one
 * SQLite database. A client's call goes through Serve, which waits for the database to open, takes
 * m_mutex and turns exceptions into errors. Authenticate then finds the session, and database
 * changes by a logged-in player run in RunIdempotent, which keeps the answer under the request id.
 * Calls come directly or through Submit, whose queues one thread serves in groups that share a
 * commit. m_mutex guards the database, sessions and room tokens, m_openMutex the opening state,
 * and m_requestMutex the queues.
 */
#include "platform/backend/server/LocalBackend.h"

#include "platform/backend/server/CloudScriptContext.h"
#include "platform/backend/server/CloudScriptRegistry.h"
#include "platform/backend/server/HexId.h"
#include "platform/backend/server/MatchScripts.h"
#include "platform/backend/server/LeaderboardDefinition.h"
#include "platform/backend/server/ScriptJson.h"
#include "platform/backend/server/ScriptRecords.h"
#include "platform/backend/server/SqliteDatabase.h"
#include "platform/backend/server/StorePurchase.h"
#include "platform/backend/server/UnixTime.h"
#include "platform/engine/Log.h"
#include "platform/engine/Utf8.h"

#include <algorithm>
#include <set>
#include <stdexcept>

namespace platform::backend {
namespace {

using Clock = std::chrono::system_clock;

// Schema migrations, oldest first; the schema version is the number applied. Never edit one that
// has shipped: add the next.
constexpr const char* kMigrations[] = {
    R"sql(
CREATE TABLE accounts (
    id INTEGER PRIMARY KEY,
    backend_id TEXT NOT NULL UNIQUE,
    created_at INTEGER NOT NULL,
    last_login_at INTEGER NOT NULL,
    display_name TEXT UNIQUE COLLATE NOCASE,
    data_version INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE device_links (
    device_id TEXT PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    device_model TEXT NOT NULL,
    os TEXT NOT NULL,
    linked_at INTEGER NOT NULL
);
CREATE INDEX device_links_account ON device_links(account_id);
CREATE TABLE currencies (
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    code TEXT NOT NULL,
    balance INTEGER NOT NULL CHECK (balance >= 0),
    recharge_from INTEGER NOT NULL,
    PRIMARY KEY (account_id, code)
) WITHOUT ROWID;
CREATE TABLE inventory (
    instance_id TEXT PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    item_id TEXT NOT NULL,
    item_class TEXT NOT NULL,
    catalog_version TEXT NOT NULL,
    custom_data TEXT NOT NULL,
    remaining_uses INTEGER CHECK (remaining_uses IS NULL OR remaining_uses >= 0),
    purchased_at INTEGER NOT NULL
);
CREATE INDEX inventory_account ON inventory(account_id);
CREATE TABLE statistics (
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    name TEXT NOT NULL,
    value INTEGER NOT NULL,
    period INTEGER NOT NULL,
    PRIMARY KEY (account_id, name)
) WITHOUT ROWID;
CREATE INDEX statistics_board ON statistics(name, value DESC);
CREATE TABLE user_data (
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    key TEXT NOT NULL,
    value TEXT NOT NULL,
    public INTEGER NOT NULL CHECK (public IN (0, 1)),
    updated_at INTEGER NOT NULL,
    PRIMARY KEY (account_id, key)
) WITHOUT ROWID;
CREATE TABLE request_results (
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    request_id TEXT NOT NULL,
    operation TEXT NOT NULL,
    result TEXT NOT NULL,
    created_at INTEGER NOT NULL,
    PRIMARY KEY (account_id, request_id)
) WITHOUT ROWID;
CREATE INDEX request_results_age ON request_results(created_at);
)sql",
    // What the cloud scripts keep where no client call writes: rewards that may be multiplied once,
    // one-time claims, and the collected steps of main missions.
    R"sql(
CREATE TABLE reward_history (
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    history_key TEXT NOT NULL,
    currency TEXT NOT NULL,
    amount INTEGER NOT NULL CHECK (amount >= 0),
    multiplied INTEGER NOT NULL CHECK (multiplied IN (0, 1)),
    recorded_at INTEGER NOT NULL,
    PRIMARY KEY (account_id, history_key)
) WITHOUT ROWID;
CREATE TABLE reward_claims (
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    claim TEXT NOT NULL,
    claimed_at INTEGER NOT NULL,
    PRIMARY KEY (account_id, claim)
) WITHOUT ROWID;
CREATE TABLE mission_ladders (
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    mission TEXT NOT NULL,
    next_step INTEGER NOT NULL CHECK (next_step >= 0),
    PRIMARY KEY (account_id, mission)
) WITHOUT ROWID;
)sql",
    // Mission claims are kept by the server's own mission ids: the records keyed by the client's
    // free text name nothing that can be claimed any more.
    R"sql(
DELETE FROM reward_claims WHERE claim LIKE 'Daily/%/%';
DELETE FROM mission_ladders WHERE mission NOT LIKE 'Main/%';
)sql",
    // What missions count, from the server's own records and the matches it saw, and where each
    // mission's count stood when its last step was paid.
    R"sql(
CREATE TABLE IF NOT EXISTS mission_events (
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    event TEXT NOT NULL,
    count INTEGER NOT NULL CHECK (count >= 0),
    PRIMARY KEY (account_id, event)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS mission_baselines (
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    mission TEXT NOT NULL,
    counted_from INTEGER NOT NULL CHECK (counted_from >= 0),
    PRIMARY KEY (account_id, mission)
) WITHOUT ROWID;
)sql",
};
// The count of migrations is the version: with the four above it is 4, and adding an entry raises
// it by itself.
constexpr int32_t kSchemaVersion = static_cast<int32_t>(std::size(kMigrations));

// Stored request results older than this are dropped when the server opens.
constexpr std::chrono::hours kRequestResultLifetime{24 * 7};

// Measured in bytes, not characters. Some refusal texts spell the bound out as 128, so they change
// together with it.
constexpr size_t kMaxIdLength = 128;  // device ids, request ids, user-data keys
constexpr int32_t kDefaultNewsCount = 10;
// Bounds the news count as well as the leaderboard pages. The refusal texts spell out 100, so they
// change together with it.
constexpr int32_t kMaxPageSize = 100;

// An unknown ticket and an expired one get the same answer, so a client can handle both by logging
// in again.
BackendError NotAuthenticated() {
    return BackendError(BackendErrorCode::NotAuthenticated, "Not logged in, or the session has expired");
}

// A fixed text: Serve writes the details of a failure to the log, and the client learns just that
// the call failed.
BackendError InternalError() { return BackendError(BackendErrorCode::InternalServerError, "Internal server error"); }

// A bad request: logged (without secrets) and answered with InvalidParams.
BackendError Refuse(std::string_view operation, const std::string& message) {
    // One text serves both the log and the client, so whatever a caller puts into the message is
    // seen in both places.
    engine::LogError("Backend " + std::string(operation) + " refused: " + message);
    return BackendError(BackendErrorCode::InvalidParams, message);
}

// Code points of well-formed UTF-8 without control characters; nullopt otherwise.
std::optional<size_t> CountPrintableCodePoints(std::string_view text) {
    // Counts sequences rather than bytes: i moves on by the length of each sequence while count
    // grows by one, so "Zoë" has 4 bytes but counts as 3.
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++count) {
        const engine::Utf8::Sequence sequence = engine::Utf8::Decode(text, i);
        if (!sequence.IsWellFormed()) return std::nullopt;
        const auto lead = static_cast<unsigned char>(text[i]);
        // A lead byte in this range can only be a one-byte ASCII control character, since the lead
        // bytes of longer UTF-8 sequences are all above 0x7F.
        if (lead < 0x20 || lead == 0x7F) return std::nullopt;
        i += sequence.length;
    }
    return count;
}

std::string NewSecret() {
    // 128 bits straight from the system's random source: tickets must not be guessable.
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::random_device device;
    std::string secret;
    // Four 32-bit words of eight hex digits each give 32 characters. A word is written with its
    // lowest digit first, so 0x1A comes out as A1000000.
    for (int word = 0; word < 4; ++word) {
        uint32_t bits = device();
        for (int i = 0; i < 8; ++i, bits >>= 4) secret += kDigits[bits & 0xF];
    }
    return secret;
}

}  // namespace

// --- opening -----------------------------------------------------------------

BackendResult<std::shared_ptr<LocalBackend>> LocalBackend::Open(LocalBackendOptions options) {
    // Copied before options is moved into the constructor, because the catch block still needs the
    // path for its log line.
    const std::string path = options.DatabasePath;
    try {
        // With true the constructor opens the database at once and throws if it cannot, so the
        // caller gets either a server that is ready or an error with the cause. No thread is
        // started here; the first Submit does that.
        return std::shared_ptr<LocalBackend>(new LocalBackend(std::move(options), true));
    } catch (const std::exception& e) {
        engine::LogError("Backend database " + path + ": " + e.what());
        return BackendError(BackendErrorCode::InternalServerError, "The backend database cannot be opened", e.what());
    }
}

std::shared_ptr<LocalBackend> LocalBackend::OpenInBackground(LocalBackendOptions options) {
    std::shared_ptr<LocalBackend> server(new LocalBackend(std::move(options), false));
    // The thread starts after the construction is complete, since it uses the whole object. It
    // holds a raw pointer because a shared_ptr would keep the server alive for as long as the
    // thread runs, and the thread runs until the destructor stops it. The destructor joins the
    // thread, so the pointer stays valid while it is in use.
    server->m_thread = std::thread([raw = server.get()] { raw->RunInBackground(); });
    return server;
}

// Members are initialized in the order of their declaration, so m_options has to be declared
// before m_content and m_scriptContent, which are built from it. An exception from OpenDatabase
// leaves the constructor, and the destructor then does not run; no thread has been started at that
// point.
LocalBackend::LocalBackend(LocalBackendOptions options, bool openNow)
    : m_options(std::move(options)),
      m_content(m_options),
      m_scriptContent(m_options.ScriptContentFolder),
      m_random(std::random_device{}()) {
    if (!openNow) return;
    OpenDatabase();
    // Set without m_openMutex, as no other thread can know this object before the constructor
    // returns.
    m_openState = OpenState::Open;
}

// The flag is set under the mutex so that a thread about to wait cannot miss it. The serving loops
// return only when m_waiting is 0, so requests that are already queued are still served or
// refused, and their callbacks run, before the join returns.
LocalBackend::~LocalBackend() {
    {
        const std::lock_guard lock(m_requestMutex);
        m_stopping = true;
    }
    m_requestReady.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

// Checks, upgrades and cleans the database, in that order. A damaged file is refused before
// Migrate writes to it, and CheckSchema has to follow Migrate, because an older file lacks the
// newer tables until then. An exception drops m_db and goes on to the caller, so a failed opening
// leaves no half-prepared database behind.
void LocalBackend::OpenDatabase() {
    m_db = std::make_unique<SqliteDatabase>(m_options.DatabasePath);
    try {
        std::optional<std::string> damage;
        try {
            damage = m_db->QuickCheck();
        } catch (const SqliteError& e) {
            damage = e.what();  // too broken for the check to go on
        }
        if (damage) throw std::runtime_error("the file is damaged (" + *damage + ")");
        Migrate();
        CheckSchema();
        // A result older than the cutoff is forgotten, so a repeat of its request id after this
        // point runs as a new request.
        const int64_t cutoff = ToUnixMs(NowLocked() - kRequestResultLifetime);
        m_db->Prepare("DELETE FROM request_results WHERE created_at < ?").Bind(cutoff).Run();
    } catch (...) {
        m_db.reset();
        throw;
    }
}

// Does not wait for the opening to end. It is false while the opening still runs as well as after
// a success, so false alone does not mean that the database can be used.
bool LocalBackend::OpenFailed() const {
    const std::lock_guard lock(m_openMutex);
    return m_openState == OpenState::Failed;
}

// Blocks until RunInBackground has published how the opening ended. For a server made by Open the
// state is set already, and it returns at once.
bool LocalBackend::WaitUntilOpen() {
    std::unique_lock lock(m_openMutex);
    m_openChanged.wait(lock, [this] { return m_openState != OpenState::Opening; });
    return m_openState == OpenState::Open;
}

void LocalBackend::RunInBackground() {
    // Failed is the starting value, so an exception leaves it in place and only a completed
    // OpenDatabase changes it.
    OpenState state = OpenState::Failed;
    {
        // The database opens under m_mutex, but the outcome is published under m_openMutex.
        // OpenFailed can therefore answer during a long migration, while a call that needs m_mutex
        // has to wait for its end.
        const std::lock_guard lock(m_mutex);
        try {
            OpenDatabase();
            state = OpenState::Open;
        } catch (const std::exception& e) {
            engine::LogError("Backend database " + m_options.DatabasePath + ": " + e.what());
        }
    }
    {
        const std::lock_guard lock(m_openMutex);
        m_openState = state;
    }
    m_openChanged.notify_all();
    if (state == OpenState::Open) {
        // Both loops run until the server stops. After a failed opening the queues must still be
        // emptied, or the callbacks of the waiting requests would not be called.
        ServeRequests();
    } else {
        RefuseRequests();
    }
    const std::lock_guard lock(m_mutex);
    m_db.reset();  // the closing checkpoint syncs here, not on the thread that ends the server
}

// Takes the place of ServeRequests when the database did not open. It moves all the waiting
// requests out under the lock and calls done(false) after releasing it, so that a callback may
// submit again without a deadlock.
void LocalBackend::RefuseRequests() {
    for (;;) {
        std::vector<Request> refused;
        {
            std::unique_lock lock(m_requestMutex);
            m_requestReady.wait(lock, [&] { return m_stopping || m_waiting > 0; });
            if (m_waiting == 0) return;
            for (auto& [client, queue] : m_queues) {
                for (Request& request : queue.requests) refused.push_back(std::move(request));
            }
            m_queues.clear();
            m_turns.clear();
            m_waiting = 0;
        }
        for (Request& request : refused) {
            if (request.done) request.done(false);
        }
    }
}

// Every table and index the migrations make, as SQLite keeps them: a database that lacks one or
// holds another form of it was changed behind the server's back.
void LocalBackend::CheckSchema() {
    // Built once, on first use, by running the migrations in an in-memory database, so the
    // expected schema follows from kMigrations and needs no second list to maintain.
    // schema_version is created first, as Migrate does, so that both databases are made by the
    // same statements.
    static const std::vector<std::string> expected = [] {
        SqliteDatabase reference(":memory:");
        reference.ExecuteScript("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
        for (const char* migration : kMigrations) reference.ExecuteScript(migration);
        return reference.SchemaObjects();
    }();
    const std::vector<std::string> present = m_db->SchemaObjects();
    const std::set<std::string> have(present.begin(), present.end());
    // Looks only for what is expected, so an additional table or index in the file does not fail
    // the check.
    for (const std::string& object : expected) {
        if (have.count(object) == 0) {
            throw std::runtime_error("the schema is not the one of its version (" + object.substr(0, object.find('\n')) +
                                     " is missing or changed)");
        }
    }
}

// Brings the file from its stored version up to kSchemaVersion. A new file has no version row and
// counts as 0, so it runs all the migrations; a file at version 2 runs kMigrations[2] and
// kMigrations[3] and is then marked 4. A file with a higher version is refused, because its tables
// may have a form that this code does not know.
void LocalBackend::Migrate() {
    // One transaction: a failed upgrade (or a file that is not ours) is left exactly as it was.
    SqliteDatabase::Transaction tx(*m_db, true);
    m_db->ExecuteScript("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    int32_t version = 0;
    SqliteStatement& read = m_db->Prepare("SELECT version FROM schema_version");
    if (read.Step()) version = read.Int32(0);
    // Ends the read, so that no statement is still open on schema_version when the table is
    // rewritten below.
    read.Reset();
    if (version > kSchemaVersion) {
        throw std::runtime_error("the schema version " + std::to_string(version) +
                                 " is newer than this program knows (" + std::to_string(kSchemaVersion) + ")");
    }
    // Leaves without a commit, as there is nothing to keep: a file that holds this version already
    // has the table.
    if (version == kSchemaVersion) return;
    for (int32_t next = version; next < kSchemaVersion; ++next) m_db->ExecuteScript(kMigrations[next]);
    // Deleting and inserting leaves exactly one row whether or not there was one before. It
    // belongs to the same transaction as the migrations, so the stored version and the tables
    // cannot disagree.
    m_db->Prepare("DELETE FROM schema_version").Run();
    m_db->Prepare("INSERT INTO schema_version (version) VALUES (?)").Bind(kSchemaVersion).Run();
    tx.Commit();
}

// --- common --------------------------------------------------------------------

Clock::time_point LocalBackend::NowLocked() const { return m_options.Clock ? m_options.Clock() : Clock::now(); }

// Takes m_mutex for callers outside the server; code that runs inside Serve uses NowLocked. A
// clock given in the options replaces the system clock in both.
Clock::time_point LocalBackend::Now() const {
    const std::lock_guard lock(m_mutex);
    return NowLocked();
}

// Expects m_mutex to be held, as it is inside Serve. Using a session does not move its end, so it
// lasts for a fixed time from login. The moment of expiry itself already counts as expired.
BackendResult<LocalBackend::Session> LocalBackend::Authenticate(std::string_view ticket) {
    const auto it = m_sessions.find(std::string(ticket));
    if (it == m_sessions.end()) return NotAuthenticated();
    if (NowLocked() >= it->second.expires) {
        // The sweep erases the entry that the iterator points to, so the iterator must not be used
        // after it.
        SweepSessions();
        return NotAuthenticated();
    }
    return it->second;
}

void LocalBackend::AddSession(const std::string& ticket, Session session) {
    // Sweeping at most once a minute spares the other logins a walk over all the sessions. It has
    // to come before the reference to the account's tickets is taken below, because the sweep may
    // erase that very entry.
    if (NowLocked() >= m_nextSessionSweep) {
        SweepSessions();
        m_nextSessionSweep = NowLocked() + std::chrono::minutes(1);
    }
    std::deque<std::string>& tickets = m_accountSessions[session.accountId];
    // The tickets are in order of login, oldest first. The loop stops below the maximum, which
    // leaves room for the new ticket. A session dropped here gets the answer for an unknown ticket
    // on its next call.
    while (tickets.size() >= kMaxSessionsPerAccount) {
        m_sessions.erase(tickets.front());
        tickets.pop_front();
    }
    tickets.push_back(ticket);
    m_sessions[ticket] = std::move(session);
}

// Keeps the two maps in step: first the expired sessions go, then the tickets that no longer have
// a session, then the accounts left without tickets. The second pass finds its work through the
// first, so their order matters.
void LocalBackend::SweepSessions() {
    const auto now = NowLocked();
    std::erase_if(m_sessions, [&](const auto& entry) { return now >= entry.second.expires; });
    for (auto it = m_accountSessions.begin(); it != m_accountSessions.end();) {
        std::erase_if(it->second, [&](const std::string& ticket) { return m_sessions.count(ticket) == 0; });
        // erase returns the element after the removed one, so the loop goes on without touching an
        // invalid iterator.
        it = it->second.empty() ? m_accountSessions.erase(it) : std::next(it);
    }
}

// Counts the stored sessions, which may include expired ones that no sweep has removed yet.
size_t LocalBackend::SessionCount() const {
    const std::lock_guard lock(m_mutex);
    return m_sessions.size();
}

// --- the server's thread ----------------------------------------------------------

void LocalBackend::Submit(Request request) {
    {
        // Queues the request under its client, or refuses it by calling done(false) before
        // returning. Two rules hold whenever m_requestMutex is free: a client stands in m_turns
        // once for as long as its queue holds a request, and m_waiting is the sum of all the
        // queues. ServeRequests relies on both.
        std::unique_lock lock(m_requestMutex);
        const uint64_t client = request.client;
        const auto found = m_queues.find(client);
        const size_t queued = found == m_queues.end() ? 0 : found->second.requests.size();
        // Client 0 has no share of its own and is held back only by the bound on all the waiting
        // requests.
        const bool shareFull = client != 0 && queued >= kMaxWaitingPerClient;
        if (!shareFull && m_waiting < kMaxWaitingRequests) {
            // An accepted request shows that there is room again, so the next overflow gets a new
            // log line. A client's own flag goes away with its queue, once that has been emptied.
            m_overflowLogged = false;
            ClientQueue& queue = found == m_queues.end() ? m_queues[client] : found->second;
            // Only for a queue that was empty. A client entered twice would get two turns in each
            // round, and its last turn would look for a queue that is gone.
            if (queue.requests.empty()) m_turns.push_back(client);
            queue.requests.push_back(std::move(request));
            ++m_waiting;
            // A server made by Open has no thread until its first request. The test and the start
            // both happen under m_requestMutex, so two callers at the same time cannot start two
            // threads.
            if (!m_thread.joinable()) m_thread = std::thread([this] { ServeRequests(); });
            lock.unlock();
            m_requestReady.notify_one();
            return;
        }
        if (shareFull) {
            if (!found->second.overflowLogged) {
                found->second.overflowLogged = true;
                engine::LogError("Backend: client " + std::to_string(client) + " has " +
                                 std::to_string(kMaxWaitingPerClient) +
                                 " requests waiting; its newer ones are refused until they are served");
            }
        } else if (!m_overflowLogged) {
            m_overflowLogged = true;
            engine::LogError("Backend: " + std::to_string(kMaxWaitingRequests) +
                             " requests are waiting; newer ones are refused until the queue shortens");
        }
    }
    // Only refused requests get here. The lock is released by now, so the callback may call Submit
    // again.
    if (request.done) request.done(false);
}

// The increment happens under the lock, so two callers at the same time get different ids.
uint64_t LocalBackend::AssignClientId() {
    const std::lock_guard lock(m_requestMutex);
    return ++m_lastClientId;
}

// The loop of the serving thread. It collects a group under m_requestMutex and serves it after
// releasing that lock, so Submit does not have to wait for the database. Stopping alone does not
// end it: the queues must be empty too.
void LocalBackend::ServeRequests() {
    std::vector<Request> group;
    for (;;) {
        {
            std::unique_lock lock(m_requestMutex);
            m_requestReady.wait(lock, [&] { return m_stopping || m_waiting > 0; });
            if (m_waiting == 0) return;  // stopping, and nothing is left to serve
            // One request of each client in turn: a long queue of one does not hold the others back.
            while (!m_turns.empty() && group.size() < kMaxGroupSize) {
                // If A has three requests and B has one, the group becomes A1, B1, A2, A3, as far
                // as its size allows. A client with more requests goes to the back of m_turns, and
                // its own requests keep their order. What does not fit stays queued for the next
                // group.
                const uint64_t client = m_turns.front();
                m_turns.pop_front();
                const auto queue = m_queues.find(client);
                group.push_back(std::move(queue->second.requests.front()));
                queue->second.requests.pop_front();
                --m_waiting;
                if (queue->second.requests.empty()) {
                    m_queues.erase(queue);
                } else {
                    m_turns.push_back(client);
                }
            }
        }
        ServeGroup(group);
        group.clear();
    }
}

// BEGIN IMMEDIATE takes the write lock at the start, so a conflict with another writer shows up
// here, before a request has run, and not halfway through the group. After false the requests are
// still served, but without a common transaction.
bool LocalBackend::BeginGroup() {
    try {
        m_db->ResetStatements();
        m_db->Prepare("BEGIN IMMEDIATE").Run();
        return true;
    } catch (const SqliteError& e) {
        // Each request then commits on its own, as a direct call would.
        engine::LogError(std::string("Backend: cannot start a group of requests: ") + e.what());
        return false;
    }
}

// Serves the requests in one transaction, so that they share the cost of one commit, and gives
// each a savepoint, so that undoing one leaves its neighbours alone. m_mutex stays held from BEGIN
// to COMMIT, which keeps direct calls of other threads out of the group. The callbacks come last,
// when it is known whether the writes were kept.
void LocalBackend::ServeGroup(std::vector<Request>& group) {
    // Becomes 0 only if the request's group was rolled back. A 1 does not mean that the request
    // succeeded: a refused one has nothing to lose and keeps its 1 as well.
    std::vector<char> committed(group.size(), 1);
    {
        const std::lock_guard lock(m_mutex);
        bool open = BeginGroup();
        size_t firstInGroup = 0;  // the requests since the group's BEGIN
        // Marks the requests of a group that never reached the disk, and starts a new group.
        auto lose = [&](size_t end, const std::string& why) {
            // Logged once until a commit succeeds again, so a lasting fault such as a full disk
            // does not flood the log.
            if (!m_groupFailureLogged) {
                m_groupFailureLogged = true;
                engine::LogError("Backend: a group of " + std::to_string(end - firstInGroup) +
                                 " requests was rolled back (" + why + "); they are answered with an error");
            }
            // In a group of five, a loss at i = 2 marks requests 0 to 2 and moves firstInGroup to
            // 3. Requests 3 and 4 then belong to the next transaction and can still be kept.
            for (size_t k = firstInGroup; k < end; ++k) committed[k] = 0;
            firstInGroup = end;
        };
        for (size_t i = 0; i < group.size(); ++i) {
            bool ok = false;
            bool saved = false;
            try {
                if (open) {
                    m_db->Prepare("SAVEPOINT request").Run();
                    // Set after the statement has run, so that a SAVEPOINT that failed is not
                    // released below.
                    saved = true;
                }
                // A request without a serve function counts as refused. So does one that throws:
                // ok is still false then, and its savepoint is rolled back.
                ok = group[i].serve && group[i].serve(*this);
            } catch (const std::exception& e) {
                engine::LogError(std::string("Backend: a request failed: ") + e.what());
            }
            // SQLite may have ended the whole transaction during the request, and the savepoint
            // went with it. The test after this block deals with that case.
            if (saved && m_db->InTransaction()) {
                try {
                    // Statements are reset first, because one that is still partway through its
                    // rows can keep SQLite from ending the savepoint. ROLLBACK TO undoes the
                    // changes but leaves the savepoint open, so RELEASE has to follow in both
                    // cases.
                    m_db->ResetStatements();
                    if (!ok) m_db->Prepare("ROLLBACK TO request").Run();  // a refusal changes nothing
                    m_db->Prepare("RELEASE request").Run();
                } catch (const SqliteError& e) {
                    // The request's changes cannot be told apart from the others' any more.
                    try {
                        m_db->Prepare("ROLLBACK").Run();
                    } catch (const SqliteError&) {
                        // Already rolled back by SQLite.
                    }
                    lose(i + 1, e.what());
                    open = BeginGroup();
                    continue;
                }
            }
            if (open && !m_db->InTransaction()) {
                // SQLite ended the group on its own (an I/O error, a full disk): its writes are gone.
                lose(i + 1, "the database ended the transaction");
                open = BeginGroup();
            }
        }
        if (open) {
            try {
                m_db->ResetStatements();
                m_db->Prepare("COMMIT").Run();
                m_groupFailureLogged = false;
            } catch (const SqliteError& e) {
                try {
                    m_db->ResetStatements();
                    // A failed COMMIT can leave the transaction open. It has to be ended here, or
                    // the BEGIN of the next group would fail inside it.
                    if (m_db->InTransaction()) m_db->Prepare("ROLLBACK").Run();
                } catch (const SqliteError&) {
                    // Already rolled back by SQLite.
                }
                lose(group.size(), e.what());
            }
        }
    }
    // Runs after m_mutex is released, so a slow callback does not hold up calls made directly from
    // other threads.
    for (size_t i = 0; i < group.size(); ++i) {
        if (group[i].done) group[i].done(committed[i] != 0);
    }
}

template <class T, class F>
BackendResult<T> LocalBackend::Serve(const char* operation, F&& f) {
    // The common frame of the client calls. It waits for the opening before it takes m_mutex, and
    // f then runs with the mutex held. An error that f returns passes through unchanged; an
    // exception is logged with the operation's name and becomes InternalError. A database that
    // failed to open gives the same answer without running f.
    if (!WaitUntilOpen()) return InternalError();
    const std::lock_guard lock(m_mutex);
    try {
        return f();
    } catch (const SqliteError& e) {
        engine::LogError(std::string("Backend ") + operation + ": database error: " + e.what());
    } catch (const std::exception& e) {
        engine::LogError(std::string("Backend ") + operation + ": " + e.what());
    }
    return InternalError();
}

BackendResult<nlohmann::json> LocalBackend::RunIdempotent(const Session& session, std::string_view operation,
                                                          const std::string& requestId, const TransactionBody& body,
                                                          std::optional<int64_t> resultScope) {
    // Runs body in one transaction and keeps its answer under the request id, so a client that
    // lost the reply can repeat the call and get the same answer without a second effect. Every
    // return before the commit rolls the changes back. The scope is the account under which the id
    // is looked up: the caller's, unless resultScope names another.
    const int64_t scope = resultScope.value_or(session.accountId);
    if (requestId.size() > kMaxIdLength) return Refuse(operation, "The request id is too long");
    auto rules = m_content.GetNewAccount();
    if (!rules) return rules.Error();
    // Opened before the lookup, so that finding no earlier result, making the changes and storing
    // the new result form one unit.
    SqliteDatabase::Transaction tx(*m_db, true);
    // An empty id opts out: nothing is looked up or stored, and a repeat of the call runs again.
    if (!requestId.empty()) {
        SqliteStatement& s = m_db->Prepare("SELECT operation, result FROM request_results WHERE account_id = ? AND request_id = ?");
        s.Bind(scope).Bind(requestId);
        if (s.Step()) {
            // An id belongs to one operation. The stored answer of another one would have a
            // different JSON form than the caller expects.
            if (s.Text(0) != operation) {
                return BackendError(BackendErrorCode::RequestIdConflict, "The request id was used for another operation");
            }
            return nlohmann::json::parse(s.Text(1));
        }
    }
    AccountTransaction account(*m_db, session.accountId, session.playerId, *rules.Value(), NowLocked(), m_random);
    BackendResult<nlohmann::json> result = body(account);
    // A failure is not stored, so the same request id may be tried again once its cause is gone.
    if (!result) return result;
    if (!requestId.empty()) {
        m_db->Prepare("INSERT INTO request_results (account_id, request_id, operation, result, created_at) VALUES (?, ?, ?, ?, ?)")
            .Bind(scope)
            .Bind(requestId)
            .Bind(operation)
            .Bind(result.Value().dump())
            .Bind(ToUnixMs(NowLocked()))
            .Run();
    }
    tx.Commit();
    return result;
}

// Lets other server code run a transaction body of its own under the same session check, rollback
// and replay rules as the calls in this class.
BackendResult<nlohmann::json> LocalBackend::RunAccountTransaction(std::string_view ticket, std::string_view operation,
                                                                  const std::string& requestId,
                                                                  const TransactionBody& body) {
    return Serve<nlohmann::json>("RunAccountTransaction", [&]() -> BackendResult<nlohmann::json> {
        auto session = Authenticate(ticket);
        if (!session) return session.Error();
        return RunIdempotent(session.Value(), operation, requestId, body);
    });
}

// --- login and links -----------------------------------------------------------

BackendResult<LoginResult> LocalBackend::LoginWithDeviceId(const DeviceLoginRequest& request) {
    // Finds the account linked to the device, or creates and fills one if the request allows it.
    // It needs no request id: a repeated login finds the link that the first one made and does not
    // create a second account.
    return Serve<LoginResult>("LoginWithDeviceId", [&]() -> BackendResult<LoginResult> {
        if (request.TitleId != m_options.TitleId) {
            return BackendError(BackendErrorCode::InvalidTitleId, "Invalid title id");
        }
        if (request.DeviceId.empty()) return Refuse("LoginWithDeviceId", "The device id is missing");
        if (request.DeviceId.size() > kMaxIdLength) return Refuse("LoginWithDeviceId", "The device id is too long");
        const int64_t nowMs = ToUnixMs(NowLocked());
        LoginResult out;
        int64_t accountId = 0;
        // One transaction covers the new account together with its link, currencies, items and
        // statistics. An error in one of these steps returns before the commit, so no half-filled
        // account is left.
        SqliteDatabase::Transaction tx(*m_db, true);
        SqliteStatement& find = m_db->Prepare(
            "SELECT a.id, a.backend_id, COALESCE(a.display_name, '') FROM device_links d JOIN accounts a "
            "ON a.id = d.account_id WHERE d.device_id = ?");
        find.Bind(request.DeviceId);
        if (find.Step()) {
            accountId = find.Int64(0);
            out.PlayerId = find.Text(1);
            out.DisplayName = find.Text(2);
            m_db->Prepare("UPDATE accounts SET last_login_at = ? WHERE id = ?").Bind(nowMs).Bind(accountId).Run();
        } else {
            if (!request.CreateAccount) return BackendError(BackendErrorCode::AccountNotFound, "User not found");
            auto rules = m_content.GetNewAccount();
            if (!rules) return rules.Error();
            // Draws ids until one is free. backend_id is UNIQUE, so inserting a taken one would
            // fail the whole login.
            for (;;) {
                out.PlayerId = RandomHexId(m_random);
                SqliteStatement& taken = m_db->Prepare("SELECT 1 FROM accounts WHERE backend_id = ?");
                taken.Bind(out.PlayerId);
                if (!taken.Step()) break;
            }
            m_db->Prepare("INSERT INTO accounts (backend_id, created_at, last_login_at) VALUES (?, ?, ?)")
                .Bind(out.PlayerId)
                .Bind(nowMs)
                .Bind(nowMs)
                .Run();
            // Read directly after the insert, because SQLite's last row id changes with later
            // inserts, such as those for the starting items.
            accountId = m_db->LastInsertRowId();
            const BackendContent::NewAccount& provision = *rules.Value();
            AccountTransaction account(*m_db, accountId, out.PlayerId, provision, NowLocked(), m_random);
            // The last argument is the place of ForceLink. No account was found for this device
            // above, so there is no link to take over.
            if (auto linked = account.LinkDevice(request.DeviceId, request.DeviceModel, request.OS, false); !linked) {
                return linked.Error();
            }
            for (const auto& currency : provision.Currencies) {
                if (auto r = account.AddVirtualCurrency(currency.Code, currency.Initial); !r) return r.Error();
            }
            for (const auto& item : provision.Inventory) {
                auto r = account.GrantItem({item.ItemId, item.ItemClass, {}, item.CustomData, item.RemainingUses});
                if (!r) return r.Error();
            }
            for (const auto& statistic : provision.Statistics) {
                if (auto r = account.SetStatistic(statistic.StatisticName, statistic.Value); !r) return r.Error();
            }
            out.NewlyCreated = true;
        }
        tx.Commit();
        // The ticket is made after the commit, so a login that failed on the way leaves no session
        // behind. Each login gets a ticket of its own; earlier ones stay valid until they expire
        // or AddSession drops them as the oldest.
        out.SessionTicket = NewSecret();
        AddSession(out.SessionTicket, Session{accountId, out.PlayerId, NowLocked() + m_options.SessionLifetime});
        return out;
    });
}

BackendResult<std::string> LocalBackend::GetRoomServiceAuthToken(std::string_view ticket, const std::string& applicationId) {
    return Serve<std::string>("GetRoomServiceAuthToken", [&]() -> BackendResult<std::string> {
        auto session = Authenticate(ticket);
        if (!session) return session.Error();
        if (applicationId.empty()) return Refuse("GetRoomServiceAuthToken", "The application id is missing");
        // One token is kept per player, in memory: a new one replaces the one before, and
        // VerifyRoomServiceToken compares with the latest. A restart of the server forgets them
        // all.
        std::string token = NewSecret();
        m_roomTokens[session.Value().playerId] = token;
        return token;
    });
}

// Takes m_mutex directly instead of going through Serve, as it looks in memory and needs no open
// database. A player without a token gives false, and so does an empty token.
bool LocalBackend::VerifyRoomServiceToken(std::string_view playerId, std::string_view token) const {
    const std::lock_guard lock(m_mutex);
    const auto it = m_roomTokens.find(std::string(playerId));
    return it != m_roomTokens.end() && !token.empty() && it->second == token;
}

BackendResult<void> LocalBackend::LinkDevice(std::string_view ticket, const LinkDeviceRequest& request) {
    return Serve<void>("LinkDevice", [&]() -> BackendResult<void> {
        auto session = Authenticate(ticket);
        if (!session) return session.Error();
        if (request.DeviceId.empty()) return Refuse("LinkDevice", "The device id is missing");
        if (request.DeviceId.size() > kMaxIdLength) return Refuse("LinkDevice", "The device id is too long");
        // The body returns an empty object because RunIdempotent needs a value to store. Finding
        // that object on a repeat means that the link was made, so the repeat succeeds without
        // linking again.
        auto r = RunIdempotent(session.Value(), "LinkDevice", request.RequestId,
                               [&](AccountTransaction& account) -> BackendResult<nlohmann::json> {
                                   auto linked = account.LinkDevice(request.DeviceId, request.DeviceModel, request.OS,
                                                                    request.ForceLink);
                                   if (!linked) return linked.Error();
                                   return nlohmann::json::object();
                               });
        if (!r) return r.Error();
        return {};
    });
}

BackendResult<void> LocalBackend::UnlinkDevice(std::string_view ticket, const std::string& deviceId) {
    return Serve<void>("UnlinkDevice", [&]() -> BackendResult<void> {
        auto session = Authenticate(ticket);
        if (!session) return session.Error();
        // With an empty request id nothing is stored, so a repeated call looks at the device's
        // links anew instead of replaying an answer.
        auto r = RunIdempotent(session.Value(), "UnlinkDevice", {}, [&](AccountTransaction& account) -> BackendResult<nlohmann::json> {
            auto unlinked = account.UnlinkDevice(deviceId);
            if (!unlinked) return unlinked.Error();
            return nlohmann::json::object();
        });
        if (!r) return r.Error();
        return {};
    });
}

// --- player information --------------------------------------------------------

BackendResult<PlayerCombinedInfo> LocalBackend::GetPlayerCombinedInfo(std::string_view ticket,
                                                                      const PlayerCombinedInfoRequest& request) {
    return Serve<PlayerCombinedInfo>("GetPlayerCombinedInfo", [&]() -> BackendResult<PlayerCombinedInfo> {
        auto session = Authenticate(ticket);
        if (!session) return session.Error();
        auto rules = m_content.GetNewAccount();
        if (!rules) return rules.Error();
        // One read transaction spans all the parts, so the inventory, balances and statistics in
        // one answer belong to the same moment.
        SqliteDatabase::Transaction tx(*m_db, false);
        AccountTransaction account(*m_db, session.Value().accountId, session.Value().playerId, *rules.Value(),
                                   NowLocked(), m_random);
        PlayerCombinedInfo info;
        info.PlayerId = account.PlayerId();
        const auto created = account.Created();
        const std::string displayName = account.DisplayName();
        if (request.GetUserAccountInfo) {
            PlayerCombinedInfo::Account a;
            a.PlayerId = info.PlayerId;
            a.Created = created;
            a.Title = PlayerCombinedInfo::TitleInfo{displayName, created, {}};
            info.AccountInfo = std::move(a);
        }
        if (request.GetUserInventory) info.UserInventory = account.GetInventory();
        if (request.GetUserVirtualCurrency) {
            info.UserVirtualCurrency = account.GetVirtualCurrencies();
            info.UserVirtualCurrencyRechargeTimes = account.GetRechargeTimes();
        }
        std::vector<StatisticValue> statistics;
        // Read once although two parts may need it: the profile takes the whole list, and the
        // statistics part picks from it by name. The profile has to copy the list for that reason.
        if (request.GetPlayerStatistics || (request.GetPlayerProfile && request.ProfileConstraints.ShowStatistics)) {
            statistics = account.GetStatistics();
        }
        if (request.GetPlayerProfile) {
            const auto& show = request.ProfileConstraints;
            PlayerCombinedInfo::Profile p;
            p.PlayerId = info.PlayerId;
            if (show.ShowDisplayName) p.DisplayName = displayName;
            if (show.ShowCreated) p.Created = created;
            if (show.ShowLocations && !m_options.CountryCode.empty()) p.Locations.push_back({m_options.CountryCode});
            if (show.ShowStatistics) p.Statistics = statistics;
            if (show.ShowTotalValueToDateInUsd) p.TotalValueToDateInUsd = 0;  // nothing is sold for money here
            info.PlayerProfile = std::move(p);
        }
        if (request.GetPlayerStatistics) {
            const std::set<std::string> wanted(request.PlayerStatisticNames.begin(), request.PlayerStatisticNames.end());
            std::vector<StatisticValue> picked;
            for (const auto& s : statistics) {
                // An empty list of names selects all the statistics. A name for which the player
                // has no statistic is left out without an error.
                if (wanted.empty() || wanted.count(s.StatisticName)) picked.push_back(s);
            }
            info.PlayerStatistics = std::move(picked);
        }
        if (request.GetUserData) {
            info.UserData = account.GetUserData(request.UserDataKeys, false);
            info.UserDataVersion = account.DataVersion();
        }
        return info;
    });
}

// --- title content ---------------------------------------------------------------

BackendResult<std::vector<CatalogItem>> LocalBackend::GetCatalogItems(std::string_view ticket,
                                                                      const std::string& catalogVersion) {
    return Serve<std::vector<CatalogItem>>("GetCatalogItems", [&]() -> BackendResult<std::vector<CatalogItem>> {
        auto session = Authenticate(ticket);
        if (!session) return session.Error();
        auto catalog = m_content.GetCatalog();
        if (!catalog) return catalog.Error();
        // The content holds a single catalog, so a request for another version is refused rather
        // than answered with items it did not ask for.
        if (catalogVersion != catalog.Value()->CatalogVersion) {
            return Refuse("GetCatalogItems", "Unknown catalog version: " + catalogVersion);
        }
        return catalog.Value()->Items;
    });
}

BackendResult<std::map<std::string, std::string>> LocalBackend::GetTitleData(std::string_view ticket,
                                                                             const std::vector<std::string>& keys) {
    using Data = std::map<std::string, std::string>;
    return Serve<Data>("GetTitleData", [&]() -> BackendResult<Data> {
        auto session = Authenticate(ticket);
        if (!session) return session.Error();
        auto data = m_content.GetTitleData();
        if (!data) return data.Error();
        // No keys means all the data. Below, a key that does not exist is left out, and one named
        // twice appears once, because a map ignores the second insert.
        if (keys.empty()) return *data.Value();
        Data out;
        for (const auto& key : keys) {
            const auto it = data.Value()->find(key);
            if (it != data.Value()->end()) out.insert(*it);
        }
        return out;
    });
}

BackendResult<std::vector<TitleNewsItem>> LocalBackend::GetTitleNews(std::string_view ticket, std::optional<int32_t> count) {
    return Serve<std::vector<TitleNewsItem>>("GetTitleNews", [&]() -> BackendResult<std::vector<TitleNewsItem>> {
        auto session = Authenticate(ticket);
        if (!session) return session.Error();
        const int32_t wanted = count.value_or(kDefaultNewsCount);
        if (wanted < 1 || wanted > kMaxPageSize) return Refuse("GetTitleNews", "The count must be 1 to 100");
        auto news = m_content.GetNews();
        if (!news) return news.Error();
        const auto& all = *news.Value();
        // Takes no more than there is: a count of 10 with 3 stored items gives 3. The range check
        // above keeps the cast from turning a negative count into a huge one.
        return std::vector<TitleNewsItem>(all.begin(), all.begin() + std::min<size_t>(all.size(), static_cast<size_t>(wanted)));
    });
}

BackendResult<Clock::time_point> LocalBackend::GetServerTime(std::string_view ticket) {
    return Serve<Clock::time_point>("GetServerTime", [&]() -> BackendResult<Clock::time_point> {
        auto session = Authenticate(ticket);
        if (!session) return session.Error();
        // This is the clock that also stamps the stored records and ends the sessions, so a client
        // can compare those times with it.
        return NowLocked();
    });
}

// --- user data and display name ------------------------------------------------------

BackendResult<UserDataResult> LocalBackend::GetUserData(std::string_view ticket, const GetUserDataRequest& request) {
    return Serve<UserDataResult>("GetUserData", [&]() -> BackendResult<UserDataResult> {
        auto session = Authenticate(ticket);
        if (!session) return session.Error();
        auto rules = m_content.GetNewAccount();
        if (!rules) return rules.Error();
        SqliteDatabase::Transaction tx(*m_db, false);
        int64_t accountId = session.Value().accountId;
        std::string playerId = session.Value().playerId;
        // A player who names their own id is treated like one who names nobody, so the lookup is
        // skipped and the data counts as their own.
        const bool own = request.PlayerId.empty() || request.PlayerId == playerId;
        if (!own) {
            SqliteStatement& s = m_db->Prepare("SELECT id FROM accounts WHERE backend_id = ?");
            s.Bind(request.PlayerId);
            if (!s.Step()) return BackendError(BackendErrorCode::AccountNotFound, "User not found");
            accountId = s.Int64(0);
            playerId = request.PlayerId;
        }
        // Made for the account whose data is read, which need not be the caller's. The last
        // argument of GetUserData below is true just when it is another player's.
        AccountTransaction account(*m_db, accountId, playerId, *rules.Value(), NowLocked(), m_random);
        UserDataResult out;
        out.Data = account.GetUserData(request.Keys, !own);
        out.DataVersion = account.DataVersion();
        return out;
    });
}

BackendResult<uint32_t> LocalBackend::UpdateUserData(std::string_view ticket, const UpdateUserDataRequest& request) {
    return Serve<uint32_t>("UpdateUserData", [&]() -> BackendResult<uint32_t> {
        auto session = Authenticate(ticket);
        if (!session) return session.Error();
        // The checks that need no database come first, so a bad request costs no transaction. The
        // bound on an account's keys has to wait until the transaction, since it depends on what
        // is stored.
        if (request.Data.empty() && request.KeysToRemove.empty()) return Refuse("UpdateUserData", "Nothing to update");
        if (request.Data.size() + request.KeysToRemove.size() > kMaxUserDataKeysPerRequest) {
            return Refuse("UpdateUserData", "A write may name at most " + std::to_string(kMaxUserDataKeysPerRequest) + " keys");
        }
        for (const auto& [key, value] : request.Data) {
            if (key.empty() || key.size() > kMaxIdLength) return Refuse("UpdateUserData", "A key must be 1 to 128 bytes");
            if (value.size() > kMaxUserDataValueBytes) {
                return Refuse("UpdateUserData", "The value of " + key + " is over " +
                                                    std::to_string(kMaxUserDataValueBytes) + " bytes");
            }
        }
        for (const auto& key : request.KeysToRemove) {
            // With a key in both lists the outcome would depend on which is applied first, so such
            // a request is refused as a whole.
            if (request.Data.count(key)) return Refuse("UpdateUserData", "A key is both written and removed: " + key);
        }
        const int64_t accountId = session.Value().accountId;
        auto countKeys = [&] {
            SqliteStatement& s = m_db->Prepare("SELECT COUNT(*) FROM user_data WHERE account_id = ?");
            s.Bind(accountId);
            const int64_t count = s.Step() ? s.Int64(0) : 0;
            // The same query runs again after the update, so it is ended here and not left open
            // across the write.
            s.Reset();
            return count;
        };
        auto r = RunIdempotent(session.Value(), "UpdateUserData", request.RequestId,
                               [&](AccountTransaction& account) -> BackendResult<nlohmann::json> {
                                   const int64_t before = countKeys();
                                   const uint32_t version = account.UpdateUserData(
                                       request.Data, request.KeysToRemove,
                                       request.Permission.value_or(UserDataPermission::Private));
                                   // Rolled back with the request. An account already over the bound
                                   // may still rewrite or remove its keys.
                                   const int64_t after = countKeys();
                                   // Growth is what counts: an account 5 keys over the bound may
                                   // stay at 5 or fall to 4, but not rise to 6. Counting the rows
                                   // after the write also gets overwritten keys right, as these
                                   // add nothing.
                                   if (after > before && after > static_cast<int64_t>(kMaxUserDataKeysPerAccount)) {
                                       return Refuse("UpdateUserData", "An account keeps at most " +
                                                                           std::to_string(kMaxUserDataKeysPerAccount) +
                                                                           " keys");
                                   }
                                   return nlohmann::json{{"DataVersion", version}};
                               });
        if (!r) return r.Error();
        // Read back from the JSON answer, so a repeated request returns the version that the first
        // write reached, even if later writes have raised it since.
        return r.Value().at("DataVersion").get<uint32_t>();
    });
}

BackendResult<std::string> LocalBackend::UpdateDisplayName(std::string_view ticket, const UpdateDisplayNameRequest& request) {
    return Serve<std::string>("UpdateDisplayName", [&]() -> BackendResult<std::string> {
        auto session = Authenticate(ticket);
        if (!session) return session.Error();
        const auto length = CountPrintableCodePoints(request.DisplayName);
        // Counted in code points and not in bytes, so a name in Cyrillic letters may be as long as
        // one in Latin letters. Malformed text and control characters give no length and are
        // refused with the same message.
        if (!length || *length < 3 || *length > 25) {
            return Refuse("UpdateDisplayName", "The display name must be 3 to 25 printable characters");
        }
        // A rich-text tag in a name would restyle every text that shows it.
        if (request.DisplayName.find_first_of("<>") != std::string::npos) {
            return Refuse("UpdateDisplayName", "The display name must not hold the markup characters < and >");
        }
        auto r = RunIdempotent(session.Value(), "UpdateDisplayName", request.RequestId,
                               [&](AccountTransaction& account) -> BackendResult<nlohmann::json> {
                                   // The display_name column is unique without regard to ASCII
                                   // case, so "Nova" and "nova" cannot both be stored.
                                   auto set = account.SetDisplayName(request.DisplayName);
                                   if (!set) return set.Error();
                                   return nlohmann::json{{"DisplayName", request.DisplayName}};
                               });
        if (!r) return r.Error();
        return r.Value().at("DisplayName").get<std::string>();
    });
}

// --- leaderboards --------------------------------------------------------------

namespace {

// Every player with the board's source statistic, with the board's value for the current period.
constexpr const char* kBoardRows =
    "SELECT a.id AS aid, a.backend_id AS player, COALESCE(a.display_name, '') AS name, "
    "CASE WHEN b.period = ? THEN b.value ELSE 0 END AS v "
    "FROM statistics s JOIN accounts a ON a.id = s.account_id "
    "LEFT JOIN statistics b ON b.account_id = s.account_id AND b.name = ? "
    "WHERE s.name = ?";

}  // namespace

// Reads one page of a board inside the caller's transaction. Equal values are ordered by account
// id, lower first. Without that second key the order of ties would be open, and two pages could
// repeat a player or miss one.
std::vector<LeaderboardEntry> LocalBackend::ReadBoard(const LeaderboardDefinition& board, int64_t start, int64_t count) {
    SqliteStatement& s = m_db->Prepare(std::string("WITH board AS (") + kBoardRows +
                                       ") SELECT player, name, v FROM board ORDER BY v DESC, aid ASC LIMIT ? OFFSET ?");
    // The first three values fill the question marks of kBoardRows in their order: period, board,
    // source. For "Kill" the board and the source are the same statistic and the period is 0.
    s.Bind(board.PeriodAt(NowLocked())).Bind(board.Name).Bind(board.Source).Bind(count).Bind(start);
    std::vector<LeaderboardEntry> out;
    // Positions count from 0 and follow the offset: a page that starts at 20 numbers its rows 20,
    // 21 and so on.
    for (int64_t position = start; s.Step(); ++position) {
        out.push_back({static_cast<int32_t>(position), s.Text(0), s.Text(1), s.Int32(2)});
    }
    return out;
}

BackendResult<std::vector<LeaderboardEntry>> LocalBackend::GetLeaderboard(std::string_view ticket,
                                                                          const LeaderboardRequest& request) {
    using Rows = std::vector<LeaderboardEntry>;
    return Serve<Rows>("GetLeaderboard", [&]() -> BackendResult<Rows> {
        auto session = Authenticate(ticket);
        if (!session) return session.Error();
        // Find knows only the boards in LeaderboardDefinition, so a statistic that exists but has
        // no board is refused here as well.
        const LeaderboardDefinition* board = LeaderboardDefinition::Find(request.StatisticName);
        if (!board) return Refuse("GetLeaderboard", "Unknown leaderboard: " + request.StatisticName);
        if (request.MaxResultsCount < 1 || request.MaxResultsCount > kMaxPageSize) {
            return Refuse("GetLeaderboard", "MaxResultsCount must be 1 to 100");
        }
        if (request.StartPosition < 0) return Refuse("GetLeaderboard", "StartPosition must not be negative");
        SqliteDatabase::Transaction tx(*m_db, false);
        return ReadBoard(*board, request.StartPosition, request.MaxResultsCount);
    });
}

BackendResult<std::vector<LeaderboardEntry>> LocalBackend::GetLeaderboardAroundPlayer(
    std::string_view ticket, const LeaderboardAroundPlayerRequest& request) {
    using Rows = std::vector<LeaderboardEntry>;
    return Serve<Rows>("GetLeaderboardAroundPlayer", [&]() -> BackendResult<Rows> {
        auto session = Authenticate(ticket);
        if (!session) return session.Error();
        const LeaderboardDefinition* board = LeaderboardDefinition::Find(request.StatisticName);
        if (!board) return Refuse("GetLeaderboardAroundPlayer", "Unknown leaderboard: " + request.StatisticName);
        if (request.MaxResultsCount < 1 || request.MaxResultsCount > kMaxPageSize) {
            return Refuse("GetLeaderboardAroundPlayer", "MaxResultsCount must be 1 to 100");
        }
        // The rank and the page are read in one transaction, so no change can move the player
        // between the two queries.
        SqliteDatabase::Transaction tx(*m_db, false);
        int64_t accountId = session.Value().accountId;
        if (!request.PlayerId.empty() && request.PlayerId != session.Value().playerId) {
            SqliteStatement& s = m_db->Prepare("SELECT id FROM accounts WHERE backend_id = ?");
            s.Bind(request.PlayerId);
            if (!s.Step()) return BackendError(BackendErrorCode::AccountNotFound, "User not found");
            accountId = s.Int64(0);
        }
        // The rank is the number of players with a higher value, or with the same value and a
        // lower account id. This repeats the order used in ReadBoard, and the two must stay alike,
        // or the page would be centred on the wrong row.
        SqliteStatement& s = m_db->Prepare(
            std::string("WITH board AS (") + kBoardRows +
            "), me AS (SELECT aid, v FROM board WHERE aid = ?) "
            "SELECT (SELECT COUNT(*) FROM board, me WHERE board.v > me.v OR (board.v = me.v AND board.aid < me.aid)), "
            "(SELECT COUNT(*) FROM board), (SELECT COUNT(*) FROM me)");
        s.Bind(board->PeriodAt(NowLocked())).Bind(board->Name).Bind(board->Source).Bind(accountId);
        // A player without the source statistic is not on the board. The answer is then an empty
        // page and not an error.
        if (!s.Step() || s.Int64(2) == 0) return Rows{};
        const int64_t rank = s.Int64(0);
        const int64_t total = s.Int64(1);
        const int64_t count = request.MaxResultsCount;
        // Puts the player near the middle and keeps the page full. With 200 players and a count of
        // 10, rank 50 starts at 45, rank 198 starts at 190 instead of 193, and rank 2 starts at 0.
        // On a board shorter than the page, total - count is negative and the start is 0.
        const int64_t start = std::max<int64_t>(0, std::min(rank - count / 2, total - count));
        return ReadBoard(*board, start, count);
    });
}

// --- cloud scripts and purchases ---------------------------------------------------

namespace {

// A name from a request, cut short for a log line.
std::string ForLog(const std::string& text) { return text.size() > 64 ? text.substr(0, 64) + "..." : text; }

}  // namespace

BackendResult<CloudScriptResult> LocalBackend::ExecuteCloudScript(std::string_view ticket, const CloudScriptRequest& request) {
    // Taken before Serve, so the reported time includes waiting for the opening and for m_mutex.
    const auto started = std::chrono::steady_clock::now();
    return Serve<CloudScriptResult>("ExecuteCloudScript", [&]() -> BackendResult<CloudScriptResult> {
        auto session = Authenticate(ticket);
        if (!session) return session.Error();
        const std::string& name = request.FunctionName;
        const CloudScriptRegistry::Entry* script = CloudScriptRegistry::Find(name);
        if (!script) return Refuse("ExecuteCloudScript", "Unknown cloud script: " + ForLog(name));
        // Has to come before the script is run, because Run is nullptr for these entries.
        if (script->DeveloperOnly) {
            return Refuse("ExecuteCloudScript", "The cloud script " + name + " is for development only");
        }
        // Only a specific revision can fail to match. The other selections run the same scripts,
        // as the registry has a single revision.
        if (request.Revision == CloudScriptRequest::RevisionSelection::Specific &&
            request.SpecificRevision != CloudScriptRegistry::kRevision) {
            return Refuse("ExecuteCloudScript", "Unknown revision of the cloud script " + name);
        }
        // Null is accepted as a call without arguments; an array, a number or a string is not.
        if (!request.FunctionParameter.is_null() && !request.FunctionParameter.is_object()) {
            return Refuse("ExecuteCloudScript", name + ": the arguments must be a JSON object");
        }
        auto rules = m_content.GetNewAccount();
        if (!rules) return rules.Error();
        const Session& caller = session.Value();
        std::optional<CloudScriptContext::MatchGrant> grant;
        std::optional<int64_t> resultScope;
        std::string requestId = request.RequestId;
        // Settled before the transaction starts, as it rests on the room directory and the
        // arguments. A refusal here ends the call before a record is touched.
        if (script->Reach == CloudScriptContext::Reach::MatchResults) {
            auto granted = GrantFor(caller, name, request.FunctionParameter);
            if (!granted) return granted.Error();
            grant = granted.Value();
        }
        if (grant && !requestId.empty()) {
            // One upload of one player's match, whichever master sends it.
            SqliteStatement& s = m_db->Prepare("SELECT id FROM accounts WHERE backend_id = ?");
            s.Bind(grant->PlayerId);
            // If the player is not found the scope stays empty, and RunIdempotent falls back to
            // the caller's account.
            if (s.Step()) resultScope = s.Int64(0);
            s.Reset();
            // The room becomes part of the id: "r1" from room 7 is stored as "match/7/r1", so the
            // same id in another room is a different request. The length limit in RunIdempotent
            // applies to this longer text.
            requestId = "match/" + std::to_string(grant->Room) + "/" + requestId;
        }
        // The script's name is part of the operation, so a request id that was used for one script
        // gives a conflict when it is sent with another.
        auto result = RunIdempotent(
            caller, "ExecuteCloudScript/" + name, requestId,
            [&](AccountTransaction& account) -> BackendResult<nlohmann::json> {
                const CloudScriptContext::Server server{*m_db,           *rules.Value(), m_content,
                                                        m_scriptContent, m_random,       NowLocked(), grant};
                CloudScriptContext context(server, account, caller.accountId, script->Reach, name,
                                           request.FunctionParameter);
                // A refusal answers its code, but nothing the script did before it stays.
                m_db->ExecuteScript("SAVEPOINT cloud_script");
                // The lambda turns a thrown argument error into a returned one, so the savepoint
                // code below has just one form of failure to look at.
                BackendResult<nlohmann::json> answer = [&]() -> BackendResult<nlohmann::json> {
                    try {
                        return script->Run(context);
                    } catch (const ScriptArguments::Error& e) {
                        return Refuse("ExecuteCloudScript", e.what());
                    }
                }();
                if (!answer) return answer;  // the whole request is rolled back
                // A refusal differs from an error: its answer is a normal result, which
                // RunIdempotent stores, so a repeat with the same id is refused again. Only the
                // script's own changes are undone. ROLLBACK TO keeps the savepoint open, which is
                // why RELEASE follows in both cases.
                if (context.Refused()) {
                    m_db->ResetStatements();
                    m_db->ExecuteScript("ROLLBACK TO cloud_script");
                }
                m_db->ExecuteScript("RELEASE cloud_script");
                return answer;
            },
            resultScope);
        if (!result) return result.Error();
        CloudScriptResult out;
        out.FunctionName = name;
        out.Revision = CloudScriptRegistry::kRevision;
        // For a repeated request this is the stored answer, while the execution time below is that
        // of the present call.
        out.FunctionResult = std::move(result.Value());
        out.ExecutionTimeSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        return out;
    });
}

// Held weakly, so the backend does not keep the rooms alive after their owner has let them go.
void LocalBackend::SetRoomDirectory(std::weak_ptr<const realtime::RoomDirectory> rooms) {
    std::lock_guard lock(m_mutex);
    m_rooms = std::move(rooms);
}

BackendResult<std::optional<CloudScriptContext::MatchGrant>> LocalBackend::GrantFor(const Session& caller,
                                                                                 std::string_view script,
                                                                                 const nlohmann::json& arguments) {
    std::string refusal;
    // The shared_ptr made by lock() lives until the end of this statement, so the directory cannot
    // be destroyed during the call. The pointer is null if no directory was set or if it is gone.
    // The result counts only while refusal is empty.
    auto grant = MatchScripts::GrantFor(m_rooms.lock().get(), caller.playerId, script, arguments, refusal);
    if (!refusal.empty()) return Refuse("ExecuteCloudScript", refusal);
    return grant;
}

BackendResult<std::vector<ItemInstance>> LocalBackend::PurchaseItem(std::string_view ticket, const PurchaseItemRequest& request) {
    using Items = std::vector<ItemInstance>;
    return Serve<Items>("PurchaseItem", [&]() -> BackendResult<Items> {
        auto session = Authenticate(ticket);
        if (!session) return session.Error();
        if (request.ItemId.empty() || request.ItemId.size() > kMaxIdLength) {
            return Refuse("PurchaseItem", "The item id must be 1 to 128 bytes");
        }
        auto catalog = m_content.GetCatalog();
        if (!catalog) return catalog.Error();
        const Session& caller = session.Value();
        // The purchase and its stored answer are committed together, so repeating a request with
        // the same id returns the first purchase and does not buy again.
        auto result = RunIdempotent(caller, "PurchaseItem", request.RequestId,
                                    [&](AccountTransaction& account) -> BackendResult<nlohmann::json> {
                                        ScriptRecords records(*m_db, caller.accountId, NowLocked());
                                        return StorePurchase::Buy(account, records, *catalog.Value(), request);
                                    });
        if (!result) return result.Error();
        Items items;
        // The items are rebuilt from JSON for a new purchase as well as for a repeat, so both take
        // the same path and list the same instances.
        for (const auto& item : result.Value()) items.push_back(ScriptJson::ItemFromJson(item));
        return items;
    });
}

}  // namespace platform::backend
