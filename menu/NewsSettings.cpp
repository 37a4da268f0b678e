/*
 * Reads and writes the last read news id straight through the preferences, with no copy in the
 * object, so both methods must share one key.
 */
#include "menu/NewsSettings.h"

#include "core/Ruvelle_Library.h"
#include "platform/engine/Prefs.h"

#include <utility>

namespace {
constexpr const char* kLastReadNewsId = Ruvelle::Ruvelle_Library::PlayerPrefs::LastReadNewsId;
}

std::string NewsSettings::LastReadNewsId() const {
    return engine::Prefs::HasKey(kLastReadNewsId) ? engine::Prefs::GetString(kLastReadNewsId) : std::string();
}

void NewsSettings::SetLastReadNewsId(std::string value) { engine::Prefs::SetString(kLastReadNewsId, std::move(value)); }
