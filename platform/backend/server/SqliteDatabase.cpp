/*
 * Wraps one SQLite connection with a cache of prepared statements keyed by their SQL text, and
 * with transactions that nest. Code asks Prepare for a statement, binds and steps it; a
 * Transaction object around such calls undoes them unless Commit was reached. Statements in the
 * cache are shared, so one left in the middle of its rows must be reset before a transaction ends.
 * The connection is opened without SQLite's own mutex, so callers must not use it from two threads
 * at once.
 */
#include "platform/backend/server/SqliteDatabase.h"

#include "platform/backend/server/SqliteSyncCounter.h"

#include <sqlite3.h>

namespace platform::backend {

SqliteDatabase::SqliteDatabase(const std::string& path) {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(path.c_str(), &m_db, flags, SqliteSyncCounter::VfsName());
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle, which holds the message and must be closed;
        // it is null when SQLite could not allocate one.
        const std::string message = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
        sqlite3_close(m_db);
        m_db = nullptr;
        throw SqliteError(rc, "Cannot open the database \"" + path + "\": " + message);
    }
    try {
        // A lock held by another connection is waited for up to 5 seconds before a statement fails
        // as busy.
        sqlite3_busy_timeout(m_db, 5000);
        sqlite3_extended_result_codes(m_db, 1);
        // Every committed write is on disk before the commit returns.
        ExecuteScript("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
    } catch (...) {
        // The destructor does not run when the constructor throws, so the connection is closed
        // here.
        sqlite3_close(m_db);
        throw;
    }
}

SqliteDatabase::~SqliteDatabase() {
    m_statements.clear();  // statements are finalised before the connection closes
    sqlite3_close(m_db);
}

void SqliteDatabase::ExecuteScript(const char* sql) {
    char* error = nullptr;
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        std::string message = error ? error : sqlite3_errmsg(m_db);
        // SQLite allocated this text; it is copied into message first, then released before the
        // throw. Freeing null is harmless.
        sqlite3_free(error);
        throw SqliteError(rc, message);
    }
}

// The same SQL text returns the same statement, rewound. Preparing it again inside a loop over its
// rows would restart that loop, while different texts do not disturb each other.
SqliteStatement& SqliteDatabase::Prepare(std::string_view sql) {
    auto it = m_statements.find(std::string(sql));
    if (it == m_statements.end()) {
        it = m_statements.emplace(std::string(sql), std::make_unique<SqliteStatement>(m_db, sql)).first;
    } else {
        it->second->Reset();
    }
    return *it->second;
}

void SqliteDatabase::ResetStatements() {
    for (auto& [sql, statement] : m_statements) statement->Reset();
}

int64_t SqliteDatabase::LastInsertRowId() const { return sqlite3_last_insert_rowid(m_db); }

int32_t SqliteDatabase::Changes() const { return sqlite3_changes(m_db); }

std::string SqliteDatabase::JournalMode() {
    SqliteStatement& s = Prepare("PRAGMA journal_mode");
    return s.Step() ? s.Text(0) : std::string();
}

std::optional<std::string> SqliteDatabase::QuickCheck() {
    // A few findings name the damage; a badly broken file would list thousands.
    SqliteStatement& check = Prepare("PRAGMA quick_check(3)");
    std::string findings;
    while (check.Step()) {
        const std::string line = check.Text(0);
        if (line == "ok") continue;
        if (!findings.empty()) findings += "; ";
        findings += line;
    }
    // Ends the read, which would otherwise hold its snapshot of the database open.
    check.Reset();
    if (findings.empty()) return std::nullopt;
    return findings;
}

std::vector<std::string> SqliteDatabase::SchemaObjects() {
    // COALESCE matters because joining with a NULL sql would make the whole text NULL. The fixed
    // order lets two schemas be compared entry by entry.
    SqliteStatement& read = Prepare(
        "SELECT type || ' ' || name || char(10) || COALESCE(sql, '') FROM sqlite_master "
        "WHERE name NOT LIKE 'sqlite_%' ORDER BY type, name");
    std::vector<std::string> objects;
    while (read.Step()) objects.push_back(read.Text(0));
    read.Reset();
    return objects;
}

bool SqliteDatabase::InTransaction() const { return sqlite3_get_autocommit(m_db) == 0; }

// Inside an open transaction this becomes a savepoint and write has no effect. Otherwise write
// takes the write lock at once, so a conflict shows here and not at a later statement. Nested
// levels can share the name tx because SQLite picks the innermost.
SqliteDatabase::Transaction::Transaction(SqliteDatabase& db, bool write) : m_db(db), m_nested(db.InTransaction()) {
    if (m_nested) {
        m_db.Prepare("SAVEPOINT tx").Run();
    } else {
        m_db.Prepare(write ? "BEGIN IMMEDIATE" : "BEGIN").Run();
    }
}

SqliteDatabase::Transaction::~Transaction() {
    if (!m_open) return;
    try {
        m_db.ResetStatements();
        if (m_nested) {
            m_db.Prepare("ROLLBACK TO tx").Run();
            // ROLLBACK TO undoes the changes but keeps the savepoint, so it must also be released.
            m_db.Prepare("RELEASE tx").Run();
        } else {
            m_db.Prepare("ROLLBACK").Run();
        }
    } catch (const SqliteError&) {
        // SQLite already rolled back (e.g. after an I/O error); nothing is left to undo.
    }
}

// A nested commit only merges into the outer transaction, whose rollback still undoes it. m_open
// is cleared last, so if the commit throws, the destructor rolls back.
void SqliteDatabase::Transaction::Commit() {
    m_db.ResetStatements();
    m_db.Prepare(m_nested ? "RELEASE tx" : "COMMIT").Run();
    m_open = false;
}

}  // namespace platform::backend
