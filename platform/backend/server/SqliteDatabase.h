#pragma once
// One SQLite connection: WAL journal, synchronous=FULL, foreign keys on, a busy wait for other
// connections to the same file, opened through SqliteSyncCounter's file system. Statements are
// prepared once and reused. Not thread-safe: its owner serialises every use. Failures throw
// SqliteError.
#include "platform/backend/server/SqliteStatement.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;

namespace platform::backend {

class SqliteDatabase {
public:
    // Opens the file (created when missing) or ":memory:".
    explicit SqliteDatabase(const std::string& path);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // Runs SQL text that carries no values (schema, pragmas); never for text built from input.
    void ExecuteScript(const char* sql);
    // The cached statement for the SQL, reset and ready for Bind. One use at a time per SQL text.
    SqliteStatement& Prepare(std::string_view sql);

    // Rewinds every cached statement, so none holds a read snapshot or lock.
    void ResetStatements();

    int64_t LastInsertRowId() const;
    // Rows changed by the last INSERT, UPDATE or DELETE.
    int32_t Changes() const;
    // The journal mode in force ("wal", or "memory" for ":memory:").
    std::string JournalMode();
    // SQLite's quick check of the pages: nullopt when it finds nothing, else its first findings.
    std::optional<std::string> QuickCheck();
    // Every table, index, view and trigger as "<type> <name>\n<SQL text>", sorted (SQLite's own
    // internal objects left out).
    std::vector<std::string> SchemaObjects();
    // True while a transaction is open. SQLite ends one on its own after some errors (a full disk,
    // an I/O error), so this is the connection's word, not a count of Transaction objects.
    bool InTransaction() const;

    // BEGIN IMMEDIATE (a writer) or BEGIN (a reader) on construction; rolled back unless committed.
    // Inside an open transaction (a group of requests committed together) it is a savepoint
    // instead: it rolls back only its own changes, and its commit waits for the outer one.
    // Both ends rewind the cached statements first.
    class Transaction {
    public:
        Transaction(SqliteDatabase& db, bool write);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        void Commit();

    private:
        SqliteDatabase& m_db;
        bool m_nested = false;
        bool m_open = true;
    };

private:
    sqlite3* m_db = nullptr;
    std::unordered_map<std::string, std::unique_ptr<SqliteStatement>> m_statements;
};

}  // namespace platform::backend
