/*
 * Reduces an extended SQLite result code to its primary code.
 */
#include "platform/backend/server/SqliteError.h"

#include <sqlite3.h>

namespace platform::backend {

// The low byte holds the primary code: 2067 (19 + 8 * 256, a UNIQUE failure) still matches
// SQLITE_CONSTRAINT, 19.
bool SqliteError::IsConstraint() const { return (m_code & 0xff) == SQLITE_CONSTRAINT; }

}  // namespace platform::backend
