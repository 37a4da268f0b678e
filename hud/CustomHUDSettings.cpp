/*
 * Keeps the default and the custom HUD layout as two lists in memory, each backed by a text file
 * with one JSON record per line. Loading passes each line through ReadHUDData, which trims, parses
 * and checks it; saving gathers the records from the live components and writes the file in one
 * go. The position of a record in the list is that of its line in the file, so the order of the
 * components at saving time fixes the order on loading.
 */
#include "hud/CustomHUDSettings.h"

#include <cmath>
#include <exception>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "core/Ruvelle_Library.h"
#include "hud/HUDComponent.h"
#include "platform/engine/DataFiles.h"
#include "platform/engine/Log.h"

namespace {

using Constants = Ruvelle::Ruvelle_Library::CONSTANTS;

// Whitespace here includes the carriage return that a CRLF file may leave at a line's end: two
// spaces, {} and \r give first = 2 and last = 3, so two characters remain.
std::string_view Trimmed(std::string_view text) {
    constexpr std::string_view kSpace = " \t\n\r\f\v";
    const size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

bool IsFinite(const HUDComponentData& data) {
    const float values[] = {data.AnchoredPosition.x, data.AnchoredPosition.y, data.AnchoredPosition.z,
                            data.AnchoredMin.x,      data.AnchoredMin.y,      data.AnchoredMax.x,
                            data.AnchoredMax.y};
    for (const float v : values) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}

// The bare file name of a path in the data folder.
std::string NameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

}  // namespace

// Takes nothing from the source object: the new one reads both layouts from the files, so changes
// not yet saved there are not carried over.
CustomHUDSettings::CustomHUDSettings(const CustomHUDSettings& /*asset*/) { InitHUDPositions(); }

std::string CustomHUDSettings::DefaultFileName() { return NameOf(Constants::HUD_DEFAULT_DATA_FILEPATH()); }

std::string CustomHUDSettings::CustomFileName() { return NameOf(Constants::HUD_CUSTOM_DATA_FILEPATH()); }

std::string CustomHUDSettings::SerializeHUDData(const HUDComponentData& data) { return JsonHelper::Serialize(data); }

std::optional<HUDComponentData> CustomHUDSettings::ReadHUDData(std::string_view line, std::string& problem) {
    const std::string_view text = Trimmed(line);
    // With exceptions turned off, a syntax error gives a discarded value instead of a throw and is
    // reported through the branch below.
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        problem = text.empty() ? "the line is empty" : "the line is not a JSON object";
        return std::nullopt;
    }
    HUDComponentData data;
    // Well-formed JSON can still hold a field of the wrong type; an exception from the reader
    // becomes a problem text, so one bad line does not stop the load.
    try {
        JsonHelper::FromJson(json, data);
    } catch (const std::exception& e) {
        problem = e.what();
        return std::nullopt;
    }
    // The reader takes "NaN" and the infinities; no element can stand there.
    if (!IsFinite(data)) {
        problem = "a value is not a finite number";
        return std::nullopt;
    }
    return data;
}

HUDComponentData CustomHUDSettings::DeserializeHUDData(std::string_view line) {
    std::string problem;
    if (std::optional<HUDComponentData> data = ReadHUDData(line, problem)) return *data;
    engine::LogError("HUD layout: a line does not read as a layout record (" + problem + "); it counts as an empty record");
    return {};
}

// Returns false with the list untouched when the file is missing or unreadable, since the list is
// cleared only after a successful read. An empty file counts as loaded and leaves an empty list.
bool CustomHUDSettings::LoadFile(const std::string& file, std::vector<HUDComponentData>& list) {
    engine::DataFiles& files = *engine::DataFiles::Current();
    if (!files.Exists(file)) return false;
    const std::optional<std::vector<std::string>> lines = files.ReadLines(file);
    if (!lines) return false;  // logged by the data folder
    list.clear();
    size_t bad = 0;
    size_t firstBad = 0;
    std::string firstProblem;
    for (size_t i = 0; i < lines->size() && i < kMaxRecords; ++i) {
        std::string problem;
        std::optional<HUDComponentData> data = ReadHUDData((*lines)[i], problem);
        if (!data) {
            // Only the first bad line is kept, numbered from 1, so a damaged file gives one log
            // entry and not one for each line.
            if (bad++ == 0) {
                firstBad = i + 1;
                firstProblem = problem;
            }
            // An empty record holds the place of a bad line, so the later ones keep their index:
            // if the second of three lines is broken, the third still lands at index 2.
            data.emplace();
        }
        list.push_back(*data);
    }
    if (bad > 0) {
        engine::LogError("HUD layout " + file + ": line " + std::to_string(firstBad) + " does not read as a layout record (" +
                         firstProblem + "); " + std::to_string(bad) + " such line(s) count as empty records");
    }
    if (lines->size() > kMaxRecords) {
        engine::LogError("HUD layout " + file + ": " + std::to_string(lines->size()) + " lines, only the first " +
                         std::to_string(kMaxRecords) + " are read");
    }
    return true;
}

void CustomHUDSettings::LoadDefaultHUDPositions() { LoadFile(DefaultFileName(), DefaultHudComponentDataList); }

void CustomHUDSettings::LoadCustomHUDPositions() {
    if (!LoadFile(CustomFileName(), CustomHudComponentDataList)) LoadDefaultHUDPositions();
}

void CustomHUDSettings::InitHUDPositions() {
    LoadDefaultHUDPositions();
    LoadCustomHUDPositions();
}

void CustomHUDSettings::SaveFile(const std::string& file, std::vector<HUDComponentData>& list,
                                 const std::vector<engine::Ref<HUDComponent>>& components) {
    // Rebuilt along with the text, so the list in memory matches what is handed to the writer.
    list.clear();
    std::string text;
    for (const engine::Ref<HUDComponent>& component : components) {
        const HUDComponent* element = component.Get();
        if (!element) continue;  // gone with its screen
        list.push_back(element->HUDComponentData());
        // A record must stay on a single line, because LoadFile takes each line as a whole record.
        text += SerializeHUDData(list.back());
        text += '\n';
    }
    // The whole file at once, replaced on the writer: a crash leaves the old layout or the new one.
    engine::DataFiles::Current()->WriteAll(file, text);
}

void CustomHUDSettings::SaveDefaultHUDPositions(const std::vector<engine::Ref<HUDComponent>>& SettingsComponents) {
    SaveFile(DefaultFileName(), DefaultHudComponentDataList, SettingsComponents);
}

void CustomHUDSettings::SaveCustomHUDPositions(const std::vector<engine::Ref<HUDComponent>>& SettingsComponents) {
    SaveFile(CustomFileName(), CustomHudComponentDataList, SettingsComponents);
}
