// The lobby tuning record: its asset, the title data and the reading of a title-data text.
#include "network/NetworkLobbySettings.h"

#include "core/JsonHelper.h"
#include "platform/engine/Assets.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <set>
#include <string>

namespace {

using engine::LogType;
using Json = nlohmann::json;

Json ReadAsset(const std::string& path) { return engine::Assets().ReadJson(path); }

// Collects the top-level keys only, so the fields inside table rows are not compared. A set makes
// the comparison independent of key order.
std::set<std::string> KeysOf(const Json& object) {
    std::set<std::string> keys;
    for (const auto& [key, value] : object.items()) keys.insert(key);
    return keys;
}

TEST(NetworkLobbySettingsAsset, HoldsTheBuiltInDefaultsAndBothTables) {
    NetworkLobbySettings asset;
    JsonHelper::FromJson(ReadAsset("settings/NetworkLobbySettings.json"), asset);

    // Both sides pass through the same serializer, so they differ only where the values differ,
    // not in how the asset's text was laid out.
    Json authored = Json::parse(JsonHelper::Serialize(asset.Data));
    Json defaults = Json::parse(JsonHelper::Serialize(NetworkLobbySettingsForJson()));
    // The two tables only have to be filled in the asset. They are taken out of both sides so that
    // the comparison below covers the remaining fields alone.
    for (const char* table : {"playerCountAndTimeArray", "pingBrackets"}) {
        EXPECT_FALSE(authored[table].empty()) << table;
        authored.erase(table);
        defaults.erase(table);
    }
    EXPECT_EQ(authored, defaults);
    EXPECT_EQ(asset.Data.PingBrackets().back().PingLimit, 1000.0f);
    EXPECT_EQ(asset.Data.PlayerCountAndTimeArray().front().PlayerCount, 1);
    // These three live beside Data and not in it, so the comparison above does not reach them.
    EXPECT_FALSE(asset.IsLobbyPlayer);
    EXPECT_FALSE(asset.IsPrivateRoom);
    EXPECT_EQ(asset.CurrentEmptyLobbyTriedTime, 0);
}

TEST(NetworkLobbySettingsTitleData, TheFileGivesEveryKeyOfTheRecordButTheDelayAfterTheMapOpened) {
    const Json value = ReadAsset("backend/title_data.json").at("NetworkLobbySettings_v5.5");
    std::set<std::string> recordKeys = KeysOf(Json::parse(JsonHelper::Serialize(NetworkLobbySettingsForJson())));
    // The file leaves this key out, so it is dropped from the expected set. The sets must then be
    // equal, which catches a record field missing from the file as well as a key in the file that
    // the record does not have.
    recordKeys.erase("DelayAfterMapOpened");
    EXPECT_EQ(KeysOf(value), recordKeys);

    NetworkLobbySettings settings;
    // ApplyTitleData takes text, so the parsed value is written back to a string first.
    ASSERT_TRUE(settings.ApplyTitleData(value.dump()));
    const NetworkLobbySettingsForJson& data = settings.Data;
    EXPECT_EQ(data.OpenMapDelay(), 3);
    EXPECT_EQ(data.MapRPCComningDelay(), 3);
    EXPECT_EQ(data.EmptyLobbyTryTime(), 3);
    EXPECT_EQ(data.OpenAIPingLimit(), 300.0f);
    // The file has no such key, so this is the record's own default.
    EXPECT_EQ(data.DelayAfterMapOpened(), 5.0f);
    ASSERT_EQ(data.PingBrackets().size(), 4u);
    EXPECT_EQ(data.PingBrackets()[1].PingLimit, 200.0f);
    EXPECT_EQ(data.PingBrackets()[1].MinTime, 0.5f);
    EXPECT_EQ(data.PingBrackets()[1].MaxTime, 1.5f);
    ASSERT_EQ(data.PlayerCountAndTimeArray().size(), 10u);
    EXPECT_EQ(data.PlayerCountAndTimeArray()[2].PlayerCount, 3);
    EXPECT_EQ(data.PlayerCountAndTimeArray()[2].WaitTime, 12.0f);
}

// Most of the parameters are plain numbers side by side, and two swapped ones would still compile.
// Nearly every argument therefore equals its position, from 1 to 18, so a value that lands in the
// wrong field shows up under the wrong key.
TEST(NetworkLobbySettingsTitleData, ConstructorTakesTheValuesInKeyOrder) {
    const NetworkLobbySettingsForJson record(1, 2, 3, 4.0f, 5.0f, 6.0f, 7, 8, {{9, 9.5f}}, 10, {{11.0f, 0.5f, 1.5f}},
                                             12, 13.0f, 14.0f, 15.0f, 16.0f, 17.0f, 18);
    const Json json = Json::parse(JsonHelper::Serialize(record));
    // DelayAfterMapOpened has no parameter, and its 5 is the default. The 5.0f passed in fifth
    // place is emptyLobbyLeaveMinDelay.
    const std::pair<const char*, double> expected[] = {
        {"photonSendRate", 1},
        {"photonSendRateOnSerialize", 2},
        {"openMapDelay", 3},
        {"DelayAfterMapOpened", 5},
        {"emptyLobbyLeaveRoomDelay", 4},
        {"emptyLobbyLeaveMinDelay", 5},
        {"emptyLobbyLeaveMaxDelay", 6},
        {"emptyLobbyTryTime", 7},
        {"mapRPCComingDelay", 8},
        {"exitButtonActivationTime", 10},
        {"mainMenuBackgroundTimeout", 12},
        {"lobbyLoadingBackgroundTimeout", 13},
        {"lobbyMasterBackgroundTimeout", 14},
        {"inGameBackgroundTimeout", 15},
        {"inGameMasterBackgroundTimeout", 16},
        {"joinRandomRoomTryDelay", 17},
        {"openAIPingLimit", 18},
    };
    // Reading each value as a double lets one table serve both whole-number and float fields.
    for (const auto& [key, value] : expected) EXPECT_EQ(json.at(key).get<double>(), value) << key;
    EXPECT_EQ(record.PlayerCountAndTimeArray().at(0).WaitTime, 9.5f);
    EXPECT_EQ(record.PingBrackets().at(0).PingLimit, 11.0f);
    // The member list is not a parameter either and starts empty.
    EXPECT_TRUE(record.NetworkPlayerList().empty());
}

// A key that is left out does not fall back to the built-in default: openMapDelay is 3 in a fresh
// record but 0 here. A title-data text therefore has to carry every value that should not be zero,
// with DelayAfterMapOpened as the exception.
TEST(NetworkLobbySettingsTitleData, MissingKeysReadAsZeroAndTheDelayAfterTheMapOpenedKeepsItsDefault) {
    const auto record = NetworkLobbySettingsForJson::FromTitleData(R"({"photonSendRate": 20})");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->RealtimeSendRate(), 20);
    EXPECT_EQ(record->OpenMapDelay(), 0);
    EXPECT_EQ(record->OpenAIPingLimit(), 0.0f);  // every team-deathmatch search then plays bots
    EXPECT_EQ(record->MainMenuBackgroundTimeOut(), 0);
    EXPECT_EQ(record->InGameMasterBackgroundTimeOut(), 0.0f);
    EXPECT_TRUE(record->PingBrackets().empty());
    EXPECT_TRUE(record->PlayerCountAndTimeArray().empty());
    EXPECT_EQ(record->DelayAfterMapOpened(), 5.0f);
    const Json json = Json::parse(JsonHelper::Serialize(*record));
    EXPECT_EQ(json["emptyLobbyLeaveRoomDelay"], 0);
    EXPECT_EQ(json["emptyLobbyLeaveMaxDelay"], 0);
}

// Letter case is ignored inside the table rows as well as at the top level, and whole numbers such
// as 80 are accepted for float fields.
TEST(NetworkLobbySettingsTitleData, KeysMatchWithoutLetterCaseAndTheDelayAfterTheMapOpenedIsTaken) {
    const auto record = NetworkLobbySettingsForJson::FromTitleData(
        R"({"OPENMAPDELAY": 9, "delayaftermapopened": 7.5, "PingBrackets": [{"PINGLIMIT": 80, "mintime": 1, "MaxTime": 2}]})");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->OpenMapDelay(), 9);
    EXPECT_EQ(record->DelayAfterMapOpened(), 7.5f);
    ASSERT_EQ(record->PingBrackets().size(), 1u);
    EXPECT_EQ(record->PingBrackets()[0].PingLimit, 80.0f);
    EXPECT_EQ(record->PingBrackets()[0].MinTime, 1.0f);
    EXPECT_EQ(record->PingBrackets()[0].MaxTime, 2.0f);
}

WORLD_TEST(NetworkLobbySettingsTitleData, ASuccessfulReadReplacesTheRecordWholeMemberListIncluded) {
    NetworkLobbySettings settings;
    // The list is filled beforehand so that its loss in the read can be seen.
    settings.Data.SetNetworkPlayerList({std::make_shared<NetworkPlayer>(false, false, int16_t{1}, "A1", 0)});
    settings.IsLobbyPlayer = true;
    ASSERT_TRUE(settings.ApplyTitleData(R"({"openMapDelay": 6})"));
    EXPECT_EQ(settings.Data.OpenMapDelay(), 6);
    // The text names only openMapDelay, so this field becomes zero instead of keeping its earlier
    // value.
    EXPECT_EQ(settings.Data.ExitButtonActivationTime(), 0);
    EXPECT_TRUE(settings.Data.NetworkPlayerList().empty());
    EXPECT_TRUE(settings.IsLobbyPlayer);  // the room flags are not part of the record
    EXPECT_EQ(Logs().Count(LogType::Error), 0) << Logs().Dump();
}

WORLD_TEST(NetworkLobbySettingsTitleData, TextThatGivesNoRecordIsLoggedAndKeepsTheRecord) {
    // Besides broken JSON, the texts hold valid JSON of the wrong shape: null or an array for the
    // record, an object for a table, a number for a row. Wrong number kinds count too: 2.5 and
    // 300.5 are refused because both fields take whole numbers. One bad field rejects the whole
    // text.
    const char* texts[] = {
        "", "not json", "{\"openMapDelay\": 4", "null", "[1, 2]", R"({"openMapDelay": "soon"})",
        R"({"openMapDelay": 2.5})", R"({"pingBrackets": {"pingLimit": 1}})", R"({"playerCountAndTimeArray": [1]})",
        R"({"openAIPingLimit": 300.5})",
    };
    for (const char* text : texts) {
        // Cleared in each round, so the message found below belongs to this text and not to an
        // earlier one.
        Logs().Clear();
        NetworkLobbySettings settings;
        // 9 differs from the default of 5, so a record that was reset to its defaults, and not
        // kept, would be noticed.
        settings.Data.SetDelayAfterMapOpened(9.0f);
        EXPECT_FALSE(settings.ApplyTitleData(text)) << text;
        EXPECT_EQ(settings.Data.OpenMapDelay(), 3) << text;
        EXPECT_EQ(settings.Data.DelayAfterMapOpened(), 9.0f) << text;
        EXPECT_TRUE(Logs().Contains(LogType::Error, "Json converted data is null. Ignoring")) << text;
    }
}

}  // namespace
