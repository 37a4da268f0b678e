#pragma once
// The localization package: language tables, the current language and translation of term keys.
//
// Tables are JSON files "<Language>.json" in one folder (by default the authored assets'
// localization folder), each an object of term key -> text. They are read on first use. A
// missing folder, a malformed file or a non-text entry is a logged error; what did load stays
// usable. State belongs to the calling thread's world and ends with it; every call throws
// std::logic_error when no world runs on the thread.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::services {

class Localization {
public:
    using LanguageChanged = std::function<void()>;

    // The language every missing translation falls back to.
    static constexpr const char* FallbackLanguage = "English";

    // Points the package at another table folder; loaded tables, the current language and the
    // once-per-key warnings are dropped and the folder is read on the next use.
    static void SetTableFolder(std::string folder);
    static const std::string& GetTableFolder();

    // Names of the loaded tables, sorted.
    static std::vector<std::string> GetAllLanguages();
    static bool HasLanguage(std::string_view language);

    // The current language: English when that table loaded, otherwise the first loaded one, or
    // English when none did.
    static std::string GetCurrentLanguage();
    // Switches to a loaded language and notifies the listeners when it changes; an unknown
    // language is a logged error and changes nothing. Returns whether the language is now current.
    static bool SetCurrentLanguage(std::string_view language);

    // The term's text in the current language, else in English, else the key itself; the first
    // miss of each key is logged as a warning. An empty text counts as missing.
    static std::string Translate(std::string_view termKey);

    // Called after every change of the current language, in registration order.
    static int AddLanguageChangedListener(LanguageChanged listener);
    static void RemoveLanguageChangedListener(int id);
};

}  // namespace platform::services
