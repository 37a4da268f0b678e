/*
 * Forwards each static call to the PrefsStore of the calling thread's world, looked up afresh
 * through Store() every time, so the same key can reach different stores on threads that run
 * different worlds.
 */
#include "platform/engine/Prefs.h"

#include "platform/engine/World.h"

#include <utility>

namespace engine {

// The text says what was asked for; Require throws instead of returning when no world runs on the
// thread.
PrefsStore& Prefs::Store() { return World::Require("store of saved preferences (engine::Prefs)").GetPrefs(); }

int32_t Prefs::GetInt(std::string_view key, int32_t defaultValue) { return Store().GetInt(key, defaultValue); }
float Prefs::GetFloat(std::string_view key, float defaultValue) { return Store().GetFloat(key, defaultValue); }
std::string Prefs::GetString(std::string_view key, std::string defaultValue) {
    return Store().GetString(key, std::move(defaultValue));
}

void Prefs::SetInt(std::string_view key, int32_t value) { Store().SetInt(key, value); }
void Prefs::SetFloat(std::string_view key, float value) { Store().SetFloat(key, value); }
void Prefs::SetString(std::string_view key, std::string value) { Store().SetString(key, std::move(value)); }

bool Prefs::HasKey(std::string_view key) { return Store().HasKey(key); }
void Prefs::DeleteKey(std::string_view key) { Store().DeleteKey(key); }
void Prefs::DeleteAll() { Store().DeleteAll(); }
bool Prefs::Save() { return Store().Save(); }

}  // namespace engine
