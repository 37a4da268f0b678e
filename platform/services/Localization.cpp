#include "platform/services/Localization.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/engine/Log.h"

namespace platform::services {

namespace {

using Table = std::unordered_map<std::string, std::string>;

struct State {
    std::string folder = TORVEX_ASSETS_DIR "/localization";
    bool loaded = false;
    std::map<std::string, Table, std::less<>> tables;
    std::string current;  // empty until chosen
    std::set<std::string, std::less<>> warned;  // "language/key" pairs already reported
    std::vector<std::pair<int, Localization::LanguageChanged>> listeners;
    int nextListenerId = 1;
};

thread_local State t_state;

void LoadTable(const std::filesystem::path& file) {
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
    Table table;
    for (const auto& [key, value] : document.items()) {
        if (!value.is_string()) {
            engine::LogError("Localization: table '" + name + "' term '" + key + "' is not a text");
            continue;
        }
        table.emplace(key, value.get<std::string>());
    }
    t_state.tables[file.stem().string()] = std::move(table);
}

void EnsureLoaded() {
    if (t_state.loaded) {
        return;
    }
    t_state.loaded = true;
    std::error_code error;
    std::filesystem::directory_iterator it(t_state.folder, error);
    if (error) {
        engine::LogError("Localization: cannot read table folder '" + t_state.folder + "': " + error.message());
        return;
    }
    for (const std::filesystem::directory_entry& entry : it) {
        if (entry.is_regular_file(error) && entry.path().extension() == ".json") {
            LoadTable(entry.path());
        }
    }
    if (t_state.tables.empty()) {
        engine::LogError("Localization: no language table in '" + t_state.folder + "'");
    }
}

const Table* FindTable(std::string_view language) {
    const auto it = t_state.tables.find(language);
    return it == t_state.tables.end() ? nullptr : &it->second;
}

const std::string* FindText(std::string_view language, std::string_view termKey) {
    const Table* table = FindTable(language);
    if (table == nullptr) {
        return nullptr;
    }
    const auto it = table->find(std::string(termKey));
    return it == table->end() || it->second.empty() ? nullptr : &it->second;
}

}  // namespace

void Localization::SetTableFolder(std::string folder) {
    t_state.folder = std::move(folder);
    t_state.loaded = false;
    t_state.tables.clear();
    t_state.current.clear();
    t_state.warned.clear();
}

const std::string& Localization::GetTableFolder() {
    return t_state.folder;
}

std::vector<std::string> Localization::GetAllLanguages() {
    EnsureLoaded();
    std::vector<std::string> languages;
    languages.reserve(t_state.tables.size());
    for (const auto& [language, table] : t_state.tables) {
        languages.push_back(language);
    }
    return languages;
}

bool Localization::HasLanguage(std::string_view language) {
    EnsureLoaded();
    return FindTable(language) != nullptr;
}

std::string Localization::GetCurrentLanguage() {
    EnsureLoaded();
    if (!t_state.current.empty()) {
        return t_state.current;
    }
    if (FindTable(FallbackLanguage) != nullptr || t_state.tables.empty()) {
        return FallbackLanguage;
    }
    return t_state.tables.begin()->first;
}

bool Localization::SetCurrentLanguage(std::string_view language) {
    if (!HasLanguage(language)) {
        engine::LogError("Localization: unknown language '" + std::string(language) + "'");
        return false;
    }
    if (GetCurrentLanguage() == language) {
        t_state.current = std::string(language);
        return true;
    }
    t_state.current = std::string(language);
    // A listener may add or remove listeners; run the ones registered now that are still there.
    std::vector<int> ids;
    ids.reserve(t_state.listeners.size());
    for (const auto& [id, listener] : t_state.listeners) {
        ids.push_back(id);
    }
    for (const int id : ids) {
        for (const auto& [listenerId, listener] : t_state.listeners) {
            if (listenerId == id) {
                const LanguageChanged call = listener;  // the list may change inside the call
                call();
                break;
            }
        }
    }
    return true;
}

std::string Localization::Translate(std::string_view termKey) {
    const std::string language = GetCurrentLanguage();
    if (const std::string* text = FindText(language, termKey)) {
        return *text;
    }
    const std::string* fallback = language == FallbackLanguage ? nullptr : FindText(FallbackLanguage, termKey);
    std::string missing = language;
    missing += '/';
    missing += termKey;
    if (t_state.warned.insert(std::move(missing)).second) {
        engine::LogWarning("Localization: no " + language + " text for term '" + std::string(termKey) + "'" +
                           (fallback != nullptr ? ", using English" : ", showing the key"));
    }
    return fallback != nullptr ? *fallback : std::string(termKey);
}

int Localization::AddLanguageChangedListener(LanguageChanged listener) {
    const int id = t_state.nextListenerId++;
    t_state.listeners.emplace_back(id, std::move(listener));
    return id;
}

void Localization::RemoveLanguageChangedListener(int id) {
    std::erase_if(t_state.listeners, [id](const auto& entry) { return entry.first == id; });
}

}  // namespace platform::services
