#pragma once
// A failed SQLite call, with SQLite's result code and message.
#include <stdexcept>
#include <string>

namespace platform::backend {

class SqliteError : public std::runtime_error {
public:
    SqliteError(int code, const std::string& message) : std::runtime_error(message), m_code(code) {}
    int Code() const { return m_code; }
    // A UNIQUE, CHECK, NOT NULL or foreign-key constraint refused the change.
    bool IsConstraint() const;

private:
    int m_code;
};

}  // namespace platform::backend
