#pragma once
// The device and the application as the game sees them. Headless, so every value is a plain field
// that tests set; the actions (open a link, share, quit) are recorded instead of performed.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// The device's user-interface language. The numbers follow the usual engine numbering, so a stored
// number keeps its meaning.
enum class SystemLanguage : int32_t {
    Afrikaans = 0,
    Arabic = 1,
    Basque = 2,
    Belarusian = 3,
    Bulgarian = 4,
    Catalan = 5,
    Chinese = 6,
    Czech = 7,
    Danish = 8,
    Dutch = 9,
    English = 10,
    Estonian = 11,
    Faroese = 12,
    Finnish = 13,
    French = 14,
    German = 15,
    Greek = 16,
    Hebrew = 17,
    Hungarian = 18,
    Icelandic = 19,
    Indonesian = 20,
    Italian = 21,
    Japanese = 22,
    Korean = 23,
    Latvian = 24,
    Lithuanian = 25,
    Norwegian = 26,
    Polish = 27,
    Portuguese = 28,
    Romanian = 29,
    Russian = 30,
    SerboCroatian = 31,
    Slovak = 32,
    Slovenian = 33,
    Spanish = 34,
    Swedish = 35,
    Thai = 36,
    Turkish = 37,
    Ukrainian = 38,
    Vietnamese = 39,
    ChineseSimplified = 40,
    ChineseTraditional = 41,
    Unknown = 42,
};
// The enumerator's name ("ChineseSimplified"); "Unknown" for a number outside the list.
const char* ToString(SystemLanguage language);

enum class RuntimePlatform : int32_t { Android = 0, IPhonePlayer = 1, LinuxPlayer = 2, LinuxEditor = 3 };
const char* ToString(RuntimePlatform platform);

class Device {
public:
    std::string deviceUniqueIdentifier = "0123456789abcdef";
    std::string deviceModel = "Headless Phone";
    std::string deviceName = "torvex-headless";
    std::string operatingSystem = "Android OS 13 / API-33";
    SystemLanguage systemLanguage = SystemLanguage::English;
    RuntimePlatform platform = RuntimePlatform::Android;
    bool isEditor = false;
    std::string appVersion = "5.5";
    std::string bundleIdentifier = "com.torvex.game";
    int32_t screenWidth = 1920;
    int32_t screenHeight = 1080;
    float dpi = 400.0f;
    int32_t targetFrameRate = -1;  // -1: the platform's default rate

    // Recorded actions, in call order.
    std::vector<std::string> openedUrls;
    std::vector<std::string> sharedTexts;
    bool quitRequested = false;

    void OpenURL(std::string url) { openedUrls.push_back(std::move(url)); }
    void Share(std::string text) { sharedTexts.push_back(std::move(text)); }
    void Quit() { quitRequested = true; }

    Device() = default;
    Device(const Device&) = default;
    Device& operator=(const Device&) = default;
    ~Device();

    // The device of the calling thread's world (tests set its fields); never null. Throws
    // std::logic_error when no world runs on the thread.
    static Device* Current();
};

}  // namespace engine
