// The HUD layout files of a match: the default layout captured from the authored screen on the
// first start, the layout in force applied when the room controller starts, the exact line a
// record is saved as, and bad lines read as zeroed records that move nothing.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/GameSettings.h"
#include "hud/CustomHUDSettings.h"
#include "hud/HUDComponent.h"
#include "hud/HUDLayout.h"
#include "hud/HUDManager.h"
#include "match/RoomController.h"
#include "platform/engine/DataFiles.h"
#include "platform/engine/Prefs.h"
#include "platform/ui/RectTransform.h"
#include "tests/support/LoadoutWorld.h"

namespace {

constexpr const char* kDefaultFile = "HUD_Default_Data.dat";
constexpr const char* kCustomFile = "HUD_Custom_Data.dat";
// The exact text of record 7 as the authored screen places it. Whole numbers keep their ".0", and
// the anchors are called AnchoredMin and AnchoredMax here, unlike AnchorMin and AnchorMax in the
// asset.
constexpr const char* kSevenLine =
    R"({"UniqueId":7,"AnchoredPosition":{"x":-160.5,"y":120.0,"z":0.0},"AnchoredMin":{"x":1.0,"y":0.0},"AnchoredMax":{"x":1.0,"y":0.0}})";

// Both anchors are set to the same point and z is zero, as for a control that does not stretch.
HUDComponentData Record(int32_t id, glm::vec2 position, glm::vec2 anchor) {
    return {id, glm::vec3(position, 0.0f), anchor, anchor};
}

class HUDLayoutFiles : public torvex::test::LoadoutWorld {
protected:
    // The match with the room controller's first frames done, so the layout in force is applied.
    void Play() {
        StartMatch();
        StepFrames(5);
    }
    ::HUDManager& Manager() { return *Scene().Room->HUDManager.Get(); }
    // Returns the first component with the id, which matters when two share one. An unknown id
    // throws, so the test fails with the id in its message.
    HUDComponent& Element(int32_t id) {
        for (const auto& c : Manager().AllComponents) {
            if (c->UniqueId() == id) return *c.Get();
        }
        throw std::logic_error("no element " + std::to_string(id));
    }
    static std::string File(const char* name) {
        return engine::DataFiles::Current()->ReadAll(name).value_or("(missing)");
    }
    static void Write(const char* name, const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        engine::DataFiles::Current()->WriteAll(name, text);
    }
    // The preferences of a player who has run the game before, with this layout in force.
    static void InForce(HUDType type) {
        // With both flags set, the start is not taken for a first one, so files written by a test
        // are not replaced by a fresh capture.
        engine::Prefs::SetInt("Is_HUD_Initialized", 1);
        engine::Prefs::SetInt("IsV5.4HUDResetOccured", 1);
        GameSettings::SetCurrentHUDType(type);
    }
    // Every element's record as the authored asset places it, in asset order.
    static std::vector<HUDComponentData> Authored() {
        // The tests index this list directly: id 1 is at 0, id 3 at 2 and id 7 at 6.
        std::vector<HUDComponentData> out;
        const HUDLayout layout = HUDLayout::Load();
        for (const HUDLayoutElement& e : layout.Elements) {
            out.push_back({e.UniqueId, glm::vec3(e.AnchoredPosition, 0.0f), e.AnchorMin, e.AnchorMax});
        }
        return out;
    }
    // The records are read back from the live controls in the manager's order, so comparing with
    // Authored checks the order as well as the places.
    std::vector<HUDComponentData> Shown() {
        std::vector<HUDComponentData> out;
        for (const auto& c : Manager().AllComponents) out.push_back(c->HUDComponentData());
        return out;
    }
    static CustomHUDSettings& Layouts() { return Settings<CustomHUDSettings>::Instance(); }
};

}  // namespace

WORLD_TEST_F(HUDLayoutFiles, TheFirstStartCapturesTheAuthoredScreenAsTheDefaultFileLineByLine) {
    EXPECT_EQ(CustomHUDSettings::SerializeHUDData(Record(7, {-160.5f, 120.0f}, {1.0f, 0.0f})), kSevenLine);
    ASSERT_FALSE(engine::Prefs::HasKey("CurrentHUDType"));
    Play();
    // The fallback of -1 keeps a key that was never written from passing as 0.
    EXPECT_EQ(engine::Prefs::GetInt("CurrentHUDType", -1), 0);
    EXPECT_TRUE(engine::Prefs::HasKey("Is_HUD_Initialized") && engine::Prefs::HasKey("IsV5.4HUDResetOccured"));
    std::string expected;
    for (const HUDComponentData& record : Authored()) expected += CustomHUDSettings::SerializeHUDData(record) + "\n";
    EXPECT_EQ(File(kDefaultFile), expected);
    // The newlines on both sides require a whole line, so a longer line containing this text would
    // not do.
    EXPECT_NE(File(kDefaultFile).find(std::string("\n") + kSevenLine + "\n"), std::string::npos);
    EXPECT_EQ(Layouts().DefaultHudComponentDataList, Authored());
    EXPECT_EQ(Shown(), Authored());
    EXPECT_EQ(File(kCustomFile), "(missing)");

    // One line per element written, even when two share an id; applying it, the later one wins.
    HUDComponent& second = Element(2);
    // The reference is taken before the id changes, because Element(2) would find nothing
    // afterwards.
    second._uniqueId = 1;
    second.RectTransform()->SetAnchoredPosition({50.0f, -60.0f});
    Manager().SaveCustomHUDPositions();
    const std::vector<HUDComponentData>& custom = Layouts().CustomHudComponentDataList;
    ASSERT_EQ(custom.size(), Authored().size());
    EXPECT_EQ(custom[0].UniqueId, 1);
    EXPECT_EQ(custom[1].UniqueId, 1);
    // Element(1) still returns the first control. It now stands where the second was put, because
    // saving also applies the records and the later one with id 1 is applied last.
    EXPECT_EQ(Element(1).RectTransform()->AnchoredPosition(), glm::vec2(50.0f, -60.0f));
    EXPECT_EQ(File(kCustomFile).substr(0, File(kCustomFile).find('\n')), CustomHUDSettings::SerializeHUDData(custom[0]));
}

WORLD_TEST_F(HUDLayoutFiles, TheRoomControllerAppliesTheLayoutInForceAndTheDefaultIsNotCapturedAgain) {
    Play();
    const std::vector<HUDComponentData> authored = Authored();
    const HUDComponentData movedJump = Record(3, {400.0f, 300.0f}, {0.0f, 0.0f});
    const HUDComponentData movedFire = Record(1, {-300.0f, -200.0f}, {1.0f, 1.0f});
    std::vector<std::string> defaults;
    // The default file moves control 3 and the custom file moves control 1, so the control that
    // has moved tells which file was applied.
    for (const HUDComponentData& r : authored) defaults.push_back(CustomHUDSettings::SerializeHUDData(r.UniqueId == 3 ? movedJump : r));
    Write(kDefaultFile, defaults);
    Write(kCustomFile, {CustomHUDSettings::SerializeHUDData(movedFire)});
    const std::string defaultText = File(kDefaultFile);

    struct Case {
        HUDType inForce;
        HUDComponentData fire;
        HUDComponentData jump;
    };
    // With the custom layout in force, control 3 stays at its authored place: records missing from
    // the custom file are not filled in from the default one.
    for (const Case& c : {Case{HUDType::CUSTOM, movedFire, authored[2]}, Case{HUDType::DEFAULT, authored[0], movedJump}}) {
        SCOPED_TRACE(static_cast<int>(c.inForce));
        GameSettings::SetCurrentHUDType(c.inForce);
        // The restart reads the files again and puts the controls back at their authored places,
        // so nothing carries over from the previous case.
        RestartWorld();
        StartMatch();
        EXPECT_EQ(Element(1).HUDComponentData(), authored[0]) << "applied only once the first frames are done";
        StepFrames(5);
        EXPECT_EQ(Element(1).HUDComponentData(), c.fire);
        EXPECT_EQ(Element(3).HUDComponentData(), c.jump);
        // Control 7 is absent from the custom file and unchanged in the default one, so it stays
        // put in both cases.
        EXPECT_EQ(Element(7).HUDComponentData(), authored[6]);
        EXPECT_EQ(File(kDefaultFile), defaultText);
    }
}

WORLD_TEST_F(HUDLayoutFiles, CustomInForceWithoutACustomFileKeepsTheAuthoredScreen) {
    InForce(HUDType::CUSTOM);
    // The default file moves control 3, so falling back on it would show up as a difference from
    // the authored screen.
    Write(kDefaultFile, {CustomHUDSettings::SerializeHUDData(Record(3, {400.0f, 300.0f}, {0.0f, 0.0f}))});
    RestartWorld();
    EXPECT_TRUE(Layouts().CustomHudComponentDataList.empty());
    EXPECT_EQ(Layouts().DefaultHudComponentDataList.size(), 1u);
    Play();
    EXPECT_EQ(Shown(), Authored());
    EXPECT_EQ(File(kCustomFile), "(missing)");
}

WORLD_TEST_F(HUDLayoutFiles, BadLinesReadAsZeroedRecordsThatMoveNothingAndAreLoggedOncePerFile) {
    // Besides text that is not a record, the list holds an id with a fraction, numbers given as
    // strings, 1e39, which is too large for a float, and JSON that breaks off.
    const std::vector<std::string> bad = {
        "",
        "not a record",
        "[1,2]",
        "null",
        R"({"UniqueId":"seven"})",
        R"({"UniqueId":3.5})",
        R"({"UniqueId":3,"AnchoredPosition":{"x":"NaN","y":0.0,"z":0.0}})",
        R"({"UniqueId":3,"AnchoredMin":{"x":"-Infinity","y":0.0}})",
        R"({"UniqueId":3,"AnchoredMax":{"x":1e39,"y":0.0}})",
        R"({"UniqueId":3,"AnchoredPosition":{"x":1.0)",
    };
    for (const std::string& line : bad) {
        SCOPED_TRACE(line);
        // One bad member zeroes the whole record, even where the id reads well as 3. The id
        // becomes 0, which the layout asset does not allow, so no control answers to it.
        EXPECT_EQ(CustomHUDSettings::DeserializeHUDData(line), HUDComponentData{});
    }
    // Readers take any JSON number, white space around the line, and missing members as zero.
    const std::string spaced =
        " {\"UniqueId\": 3, \"AnchoredPosition\": {\"x\": -1e2, \"y\": 5, \"z\": 0}, \"AnchoredMin\": {\"x\": 1, \"y\": 0},"
        " \"AnchoredMax\": {\"x\": 1, \"y\": 0}}\r";
    const HUDComponentData jump = Record(3, {-100.0f, 5.0f}, {1.0f, 0.0f});
    EXPECT_EQ(CustomHUDSettings::DeserializeHUDData(spaced), jump);
    EXPECT_EQ(CustomHUDSettings::DeserializeHUDData(R"({"UniqueId":4})"), HUDComponentData{4});

    std::vector<std::string> lines = {spaced};
    lines.insert(lines.end(), bad.begin(), bad.end());
    lines.push_back(kSevenLine);
    Write(kCustomFile, lines);
    InForce(HUDType::CUSTOM);
    // The count is taken before the restart, so only messages from reading the file again are
    // measured: one for ten bad lines.
    const int before = Logs().CountContaining(kCustomFile);
    RestartWorld();
    EXPECT_EQ(Logs().CountContaining(kCustomFile) - before, 1);
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "HUD layout HUD_Custom_Data.dat: line 2 does not read"));
    std::vector<HUDComponentData> expected = {jump};
    expected.resize(1 + bad.size());
    expected.push_back(Record(7, {-160.5f, 120.0f}, {1.0f, 0.0f}));
    EXPECT_EQ(Layouts().CustomHudComponentDataList, expected);

    Play();
    std::vector<HUDComponentData> shown = Authored();
    // Only control 3 differs from the authored screen. Record 7 is applied too, but it holds the
    // authored place.
    shown[2] = jump;
    EXPECT_EQ(Shown(), shown);
}

WORLD_TEST_F(HUDLayoutFiles, AnOverlongFileIsReadUpToItsBound) {
    // Five lines over the limit: 1024 + 5 = 1029, the number the log message gives. The first 1024
    // records are kept, so an overlong file is cut short rather than refused.
    Write(kDefaultFile, std::vector<std::string>(CustomHUDSettings::kMaxRecords + 5, kSevenLine));
    RestartWorld();
    EXPECT_EQ(Layouts().DefaultHudComponentDataList.size(), CustomHUDSettings::kMaxRecords);
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "HUD layout HUD_Default_Data.dat: 1029 lines, only the first 1024 are read"));
}
