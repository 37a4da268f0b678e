#include "core/Ruvelle_Library.h"

#include "platform/engine/DataFiles.h"
#include "platform/engine/Device.h"
#include "platform/engine/Prefs.h"

namespace Ruvelle {

namespace {

// Read on every call: each world has its own data folder.
std::string InDataFolder(const char* fileName) {
    const engine::DataFiles* files = engine::DataFiles::Current();
    if (files == nullptr) {
        return fileName;  // no world on this thread, so no data folder to put it in
    }
    return (files->Root() / fileName).string();
}

}  // namespace

std::string Ruvelle_Library::CONSTANTS::HUD_DEFAULT_DATA_FILEPATH() {
    return InDataFolder("HUD_Default_Data.dat");
}

std::string Ruvelle_Library::CONSTANTS::HUD_CUSTOM_DATA_FILEPATH() {
    return InDataFolder("HUD_Custom_Data.dat");
}

std::string Ruvelle_Library::GetSavedAndroidDeviceID() {
    if (!engine::Prefs::HasKey(PlayerPrefs::AndroidDeviceID)) {
        return {};
    }
    return engine::Prefs::GetString(PlayerPrefs::AndroidDeviceID);
}

std::string Ruvelle_Library::DeviceUniqueIdentifier() {
    const std::string saved = GetSavedAndroidDeviceID();
    if (!saved.empty()) {
        return "TX" + saved;
    }
    return "TX" + engine::Device::Current()->deviceUniqueIdentifier;
}

}  // namespace Ruvelle
