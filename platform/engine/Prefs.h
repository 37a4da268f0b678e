#pragma once
// Saved preferences of the calling thread's world: a static front end over World::GetPrefs().
// Every call throws std::logic_error when no world runs on the thread; there is no stand-in store,
// so a value is never set where no world will save it.
#include "platform/engine/PrefsStore.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class Prefs {
public:
    Prefs() = delete;

    static int32_t GetInt(std::string_view key, int32_t defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static std::string GetString(std::string_view key, std::string defaultValue = "");

    static void SetInt(std::string_view key, int32_t value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string value);

    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    // Hands the changes to the store's writer and returns at once (see PrefsStore::Save); the world
    // also saves at the end of every frame in which something changed.
    static bool Save();

    // The store the calls above use: the current world's.
    static PrefsStore& Store();
};

}  // namespace engine
