/*
 * Wraps the life of one prepared statement: compile, bind, step, read columns, reset, finalize.
 * The constructor compiles the SQL, and m_nextParam then gives successive binds the parameters 1,
 * 2, 3 and so on. Column reads refer to the row of the last Step that returned true, and Reset
 * must come before the next round of binds. Result codes that mean failure leave through Fail as
 * exceptions.
 */
#include "platform/backend/server/SqliteStatement.h"

#include <sqlite3.h>

namespace platform::backend {

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) : m_db(db) {
    const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &m_stmt, nullptr);
    if (rc != SQLITE_OK) {
        throw SqliteError(rc, std::string("Preparing \"") + std::string(sql) + "\" failed: " + sqlite3_errmsg(db));
    }
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(m_stmt); }

// Reads the connection's latest error text, so it must run before another call on that connection
// replaces the message.
void SqliteStatement::Fail(int rc) const {
    throw SqliteError(rc, std::string(sqlite3_errmsg(m_db)) + " in \"" + sqlite3_sql(m_stmt) + "\"");
}

SqliteStatement& SqliteStatement::Bind(int64_t value) {
    const int rc = sqlite3_bind_int64(m_stmt, m_nextParam++, value);
    if (rc != SQLITE_OK) Fail(rc);
    return *this;
}

SqliteStatement& SqliteStatement::Bind(std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the caller's text may die before
    // Step.
    const int rc = sqlite3_bind_text64(m_stmt, m_nextParam++, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    if (rc != SQLITE_OK) Fail(rc);
    return *this;
}

SqliteStatement& SqliteStatement::BindNull() {
    const int rc = sqlite3_bind_null(m_stmt, m_nextParam++);
    if (rc != SQLITE_OK) Fail(rc);
    return *this;
}

bool SqliteStatement::Step() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    Fail(rc);
}

void SqliteStatement::Run() {
    while (Step()) {
    }
}

void SqliteStatement::Reset() {
    // Rewinding keeps the old bindings, hence the separate clear; binding to a statement that is
    // still mid-run would fail.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    m_nextParam = 1;
}

bool SqliteStatement::IsNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }

int64_t SqliteStatement::Int64(int column) const { return sqlite3_column_int64(m_stmt, column); }

std::string SqliteStatement::Text(int column) const {
    // The text call comes first because it may convert the value; the byte count then belongs to
    // the UTF-8 form and keeps embedded zeros. NULL reads as an empty string, so IsNull has to
    // tell the two apart.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    if (!text) return {};
    return std::string(text, static_cast<size_t>(sqlite3_column_bytes(m_stmt, column)));
}

}  // namespace platform::backend
