#pragma once
// One prepared SQLite statement. Values reach SQL only through Bind, never through the SQL text.
// Bind fills the parameters left to right; Reset clears them and rewinds for the next use.
// Every SQLite failure throws SqliteError.
#include "platform/backend/server/SqliteError.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace platform::backend {

class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, std::string_view sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    SqliteStatement& Bind(int64_t value);
    SqliteStatement& Bind(int32_t value) { return Bind(static_cast<int64_t>(value)); }
    SqliteStatement& Bind(bool value) { return Bind(static_cast<int64_t>(value ? 1 : 0)); }
    SqliteStatement& Bind(std::string_view text);
    SqliteStatement& Bind(const char* text) { return Bind(std::string_view(text)); }
    SqliteStatement& Bind(const std::string& text) { return Bind(std::string_view(text)); }
    SqliteStatement& BindNull();
    SqliteStatement& Bind(const std::optional<int32_t>& value) { return value ? Bind(*value) : BindNull(); }

    // Advances to the next row: true while there is one, false when done.
    bool Step();
    // Steps to the end, for statements that return no rows.
    void Run();
    void Reset();

    bool IsNull(int column) const;
    int64_t Int64(int column) const;
    int32_t Int32(int column) const { return static_cast<int32_t>(Int64(column)); }
    std::string Text(int column) const;

private:
    [[noreturn]] void Fail(int rc) const;

    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
    int m_nextParam = 1;
};

}  // namespace platform::backend
