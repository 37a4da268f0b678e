#pragma once
// The two HUD layouts held for the whole run: the default one (captured from the authored screen
// the first time a HUD is made) and the player's custom one, each kept in a file of the data
// folder with one record per line. The run-time instance reads both files when it is made.
//
// A line that does not read as a record (an empty one included), or holds a value that is not a
// finite number, counts as a zeroed record (id 0, which no element has) and is logged once per
// file read. Files are replaced whole and written on the data folder's writer, never waited for.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/JsonHelper.h"
#include "core/Settings.h"
#include "hud/HUDComponentData.h"
#include "platform/engine/Object.h"

class HUDComponent;

class CustomHUDSettings : public Settings<CustomHUDSettings> {
public:
    static constexpr const char* kTypeName = "CustomHUDSettings";
    // A layout file reads at most this many lines; the rest are left out (logged).
    static constexpr size_t kMaxRecords = 1024;

    CustomHUDSettings() = default;
    // The run-time instance: both lists start empty, then the default file and the custom file
    // are read, in that order.
    CustomHUDSettings(const CustomHUDSettings& asset);
    CustomHUDSettings& operator=(const CustomHUDSettings&) = default;

    std::vector<HUDComponentData> DefaultHudComponentDataList;
    std::vector<HUDComponentData> CustomHudComponentDataList;

    // A missing default file changes nothing; otherwise the list becomes the file's records.
    void LoadDefaultHUDPositions();
    // A missing custom file reads the default file instead and leaves the custom list as it was.
    void LoadCustomHUDPositions();
    void InitHUDPositions();

    // The file and its list become the records of the elements, one per element, in order.
    void SaveDefaultHUDPositions(const std::vector<engine::Ref<HUDComponent>>& SettingsComponents);
    void SaveCustomHUDPositions(const std::vector<engine::Ref<HUDComponent>>& SettingsComponents);

    static std::string SerializeHUDData(const HUDComponentData& data);
    // The zeroed record (logged) for a line that does not read or holds a non-finite value.
    static HUDComponentData DeserializeHUDData(std::string_view line);
    // The record of a line, or nullopt with the reason.
    static std::optional<HUDComponentData> ReadHUDData(std::string_view line, std::string& problem);

    // The layout files' names in the data folder.
    static std::string DefaultFileName();
    static std::string CustomFileName();

    static auto JsonFields() { return JsonHelper::Fields(); }

private:
    static bool LoadFile(const std::string& file, std::vector<HUDComponentData>& list);
    static void SaveFile(const std::string& file, std::vector<HUDComponentData>& list,
                         const std::vector<engine::Ref<HUDComponent>>& components);
};
