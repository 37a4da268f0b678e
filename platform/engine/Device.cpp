/*
 * Turns the two device enums into fixed names and finds the device of the running world. Both
 * ToString functions are plain switches that return string literals, so the pointers stay valid
 * for the whole run and callers free nothing. Current() goes through World::Require with a label
 * saying what was asked for, so it has no null case for callers to test.
 */
#include "platform/engine/Device.h"

#include "platform/engine/World.h"

namespace engine {

// The switch has no default label, so a compiler that warns about unhandled enumerators can point
// out a language added to the enum but not here.
const char* ToString(SystemLanguage language) {
    switch (language) {
        case SystemLanguage::Afrikaans: return "Afrikaans";
        case SystemLanguage::Arabic: return "Arabic";
        case SystemLanguage::Basque: return "Basque";
        case SystemLanguage::Belarusian: return "Belarusian";
        case SystemLanguage::Bulgarian: return "Bulgarian";
        case SystemLanguage::Catalan: return "Catalan";
        case SystemLanguage::Chinese: return "Chinese";
        case SystemLanguage::Czech: return "Czech";
        case SystemLanguage::Danish: return "Danish";
        case SystemLanguage::Dutch: return "Dutch";
        case SystemLanguage::English: return "English";
        case SystemLanguage::Estonian: return "Estonian";
        case SystemLanguage::Faroese: return "Faroese";
        case SystemLanguage::Finnish: return "Finnish";
        case SystemLanguage::French: return "French";
        case SystemLanguage::German: return "German";
        case SystemLanguage::Greek: return "Greek";
        case SystemLanguage::Hebrew: return "Hebrew";
        case SystemLanguage::Hungarian: return "Hungarian";
        case SystemLanguage::Icelandic: return "Icelandic";
        case SystemLanguage::Indonesian: return "Indonesian";
        case SystemLanguage::Italian: return "Italian";
        case SystemLanguage::Japanese: return "Japanese";
        case SystemLanguage::Korean: return "Korean";
        case SystemLanguage::Latvian: return "Latvian";
        case SystemLanguage::Lithuanian: return "Lithuanian";
        case SystemLanguage::Norwegian: return "Norwegian";
        case SystemLanguage::Polish: return "Polish";
        case SystemLanguage::Portuguese: return "Portuguese";
        case SystemLanguage::Romanian: return "Romanian";
        case SystemLanguage::Russian: return "Russian";
        case SystemLanguage::SerboCroatian: return "SerboCroatian";
        case SystemLanguage::Slovak: return "Slovak";
        case SystemLanguage::Slovenian: return "Slovenian";
        case SystemLanguage::Spanish: return "Spanish";
        case SystemLanguage::Swedish: return "Swedish";
        case SystemLanguage::Thai: return "Thai";
        case SystemLanguage::Turkish: return "Turkish";
        case SystemLanguage::Ukrainian: return "Ukrainian";
        case SystemLanguage::Vietnamese: return "Vietnamese";
        case SystemLanguage::ChineseSimplified: return "ChineseSimplified";
        case SystemLanguage::ChineseTraditional: return "ChineseTraditional";
        case SystemLanguage::Unknown: return "Unknown";
    }
    // Reached for a number without an enumerator, such as 99 cast from stored data. The enum has a
    // fixed underlying type, so it can legally hold such a value.
    return "Unknown";
}

// RuntimePlatform has no Unknown enumerator, so "Unknown" here means a value outside 0..3, while
// for a language it can also be the listed value 42.
const char* ToString(RuntimePlatform platform) {
    switch (platform) {
        case RuntimePlatform::Android: return "Android";
        case RuntimePlatform::IPhonePlayer: return "IPhonePlayer";
        case RuntimePlatform::LinuxPlayer: return "LinuxPlayer";
        case RuntimePlatform::LinuxEditor: return "LinuxEditor";
    }
    return "Unknown";
}

Device::~Device() = default;

// The pointer is borrowed from the world, so callers must not delete it or keep it past that
// world.
Device* Device::Current() { return &World::Require("device (engine::Device)").GetDevice(); }

}  // namespace engine
