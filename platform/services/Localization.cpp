/*
 * Keeps the language tables, the chosen language and its listeners in one state object per world,
 * and fills the tables from a folder on first need. Queries go through EnsureLoaded, which reads
 * the folder at most once until SetTableFolder asks for it again. Translate looks in the current
 * language, then in English, then gives back the key. SetCurrentLanguage stores the new choice
 * before it runs the listeners, so a listener that translates already gets the new language.
 */
#include "platform/services/Localization.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/engine/Log.h"
#include "platform/engine/World.h"

namespace platform::services {

namespace {

using Table = std::unordered_map<std::string, std::string>;

struct State {
    std::string folder = TORVEX_ASSETS_DIR "/localization";
    bool loaded = false;
    // Ordered by language name, which makes GetAllLanguages sorted and the choice of a first
    // language repeatable, whatever order the folder is listed in.
    std::map<std::string, Table, std::less<>> tables;
    std::string current;  // empty until chosen
    std::set<std::string, std::less<>> warned;  // "language/key" pairs already reported
    std::vector<std::pair<int, Localization::LanguageChanged>> listeners;
    int nextListenerId = 1;
};

// The calling thread's world's state; a restarted world reads its tables again.
State& CurrentState() {
    engine::World::Require("localization state (platform::services::Localization)");
    return engine::WorldLocal<State>::Get();
}

// Adds one file's terms under its name without the extension, so "French.json" becomes the
// language "French". A file that cannot be opened, parsed or read as an object adds no language at
// all.
void LoadTable(State& state, const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        engine::LogError("Localization: cannot open table '" + name + "'");
        return;
    }
    const nlohmann::json document = nlohmann::json::parse(stream, nullptr, /*allow_exceptions=*/false);
    if (document.is_discarded()) {
        engine::LogError("Localization: table '" + name + "' is not valid JSON");
        return;
    }
    if (!document.is_object()) {
        engine::LogError("Localization: table '" + name + "' must be an object of term key to text");
        return;
    }
    // Filled apart from the state and moved in at the end. A term that is not a text is left out,
    // but the language still counts as loaded, even with no terms left.
    Table table;
    for (const auto& [key, value] : document.items()) {
        if (!value.is_string()) {
            engine::LogError("Localization: table '" + name + "' term '" + key + "' is not a text");
            continue;
        }
        table.emplace(key, value.get<std::string>());
    }
    state.tables[file.stem().string()] = std::move(table);
}

State& EnsureLoaded() {
    State& state = CurrentState();
    if (state.loaded) {
        return state;
    }
    // Set before reading, so a folder that fails is reported once and not read again on every
    // query; SetTableFolder clears it.
    state.loaded = true;
    std::error_code error;
    std::filesystem::directory_iterator it(state.folder, error);
    if (error) {
        engine::LogError("Localization: cannot read table folder '" + state.folder + "': " + error.message());
        return state;
    }
    for (const std::filesystem::directory_entry& entry : it) {
        if (entry.is_regular_file(error) && entry.path().extension() == ".json") {
            LoadTable(state, entry.path());
        }
    }
    if (state.tables.empty()) {
        engine::LogError("Localization: no language table in '" + state.folder + "'");
    }
    return state;
}

// The pointer refers into the state and holds only until the tables are cleared or that language
// is replaced.
const Table* FindTable(const State& state, std::string_view language) {
    const auto it = state.tables.find(language);
    return it == state.tables.end() ? nullptr : &it->second;
}

const std::string* FindText(const State& state, std::string_view language, std::string_view termKey) {
    const Table* table = FindTable(state, language);
    if (table == nullptr) {
        return nullptr;
    }
    // The table has no lookup by string_view, hence the temporary string.
    const auto it = table->find(std::string(termKey));
    return it == table->end() || it->second.empty() ? nullptr : &it->second;
}

}  // namespace

// The chosen language must go with the tables, since GetCurrentLanguage returns a stored choice
// without checking that its table exists. Listeners and their ids are kept.
void Localization::SetTableFolder(std::string folder) {
    State& state = CurrentState();
    state.folder = std::move(folder);
    state.loaded = false;
    state.tables.clear();
    state.current.clear();
    state.warned.clear();
}

const std::string& Localization::GetTableFolder() {
    return CurrentState().folder;
}

std::vector<std::string> Localization::GetAllLanguages() {
    const State& state = EnsureLoaded();
    std::vector<std::string> languages;
    languages.reserve(state.tables.size());
    for (const auto& [language, table] : state.tables) {
        languages.push_back(language);
    }
    return languages;
}

bool Localization::HasLanguage(std::string_view language) {
    return FindTable(EnsureLoaded(), language) != nullptr;
}

std::string Localization::GetCurrentLanguage() {
    const State& state = EnsureLoaded();
    if (!state.current.empty()) {
        return state.current;
    }
    // The default is worked out on each call and not stored. With only French and German loaded
    // the answer is "French", the first by name.
    if (FindTable(state, FallbackLanguage) != nullptr || state.tables.empty()) {
        return FallbackLanguage;
    }
    return state.tables.begin()->first;
}

bool Localization::SetCurrentLanguage(std::string_view language) {
    if (!HasLanguage(language)) {
        engine::LogError("Localization: unknown language '" + std::string(language) + "'");
        return false;
    }
    State& state = CurrentState();
    // Compares with the language in effect, not with the stored choice. Choosing English while it
    // is already the default therefore records the choice but notifies nobody.
    if (GetCurrentLanguage() == language) {
        state.current = std::string(language);
        return true;
    }
    state.current = std::string(language);
    // A listener may add or remove listeners; run the ones registered now that are still there.
    std::vector<int> ids;
    ids.reserve(state.listeners.size());
    for (const auto& [id, listener] : state.listeners) {
        ids.push_back(id);
    }
    // Each id is looked up afresh, so a listener removed by an earlier one is not found and is
    // skipped, and one added during the round has no id in the list.
    for (const int id : ids) {
        for (const auto& [listenerId, listener] : state.listeners) {
            if (listenerId == id) {
                const LanguageChanged call = listener;  // the list may change inside the call
                call();
                // The call may have changed the vector and invalidated this loop's iterators, so
                // the loop must end here.
                break;
            }
        }
    }
    return true;
}

std::string Localization::Translate(std::string_view termKey) {
    const std::string language = GetCurrentLanguage();
    State& state = CurrentState();
    if (const std::string* text = FindText(state, language, termKey)) {
        return *text;
    }
    // Null when the current language is English, as that table has just been searched without
    // success.
    const std::string* fallback = language == FallbackLanguage ? nullptr : FindText(state, FallbackLanguage, termKey);
    // The warning is remembered per language and term: a miss of "play" in French is stored as
    // "French/play", so the same term can warn again in German.
    std::string missing = language;
    missing += '/';
    missing += termKey;
    if (state.warned.insert(std::move(missing)).second) {
        engine::LogWarning("Localization: no " + language + " text for term '" + std::string(termKey) + "'" +
                           (fallback != nullptr ? ", using English" : ", showing the key"));
    }
    return fallback != nullptr ? *fallback : std::string(termKey);
}

int Localization::AddLanguageChangedListener(LanguageChanged listener) {
    State& state = CurrentState();
    // Numbers only go up and SetTableFolder does not reset them, so an old id cannot remove a
    // later listener.
    const int id = state.nextListenerId++;
    state.listeners.emplace_back(id, std::move(listener));
    return id;
}

// An unknown id changes nothing. A listener may remove itself while running, because
// SetCurrentLanguage calls a copy of it.
void Localization::RemoveLanguageChangedListener(int id) {
    State& state = CurrentState();
    std::erase_if(state.listeners, [id](const auto& entry) { return entry.first == id; });
}

}  // namespace platform::services
