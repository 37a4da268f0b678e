// The gateway's cloud-script operations: the argument JSON each sends, the frame options, how each
// result and error reaches the caller, other players' records, and a few calls against the real
// backend scripts.
#include "tests/backend/ScriptOnlyClient.h"
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/BackendLobbyManager.h"
#include "backend/PlayerBackendData.h"
#include "backend/PlayerExperienceLevelData.h"
#include "menu/RewardData.h"
#include "platform/engine/GameObject.h"
#include "tests/backend/BackendWorld.h"
#include "tutorial/TutorialController.h"

namespace torvex::test {
namespace {

using platform::backend::CloudScriptRequest;
using PlayerService::Data::PlayerBackendData;
using PlayerService::Data::PlayerExperienceLevelData;

// Takes the cloud-script calls and lets the test answer each.
class ScriptRecorder final : public torvex::test::ScriptOnlyClient {
public:
    // Answers the most recent call, so at least one must have been sent. The callback runs inside
    // this function, and whatever it delivers is there when Answer returns. Calls stay in the list
    // afterwards; a test that needs an older one indexes it directly.
    void Answer(nlohmann::json functionResult) {
        platform::backend::CloudScriptResult result;
        // The name is copied from the request, so the answer always matches the script that was
        // called.
        result.FunctionName = calls.back().request.FunctionName;
        result.FunctionResult = std::move(functionResult);
        result.ExecutionTimeSeconds = 0.25;  // must never be taken for a result value
        calls.back().onResult(result);
    }
    // Fails the most recent call with a fixed error code; only the message varies, since the tests
    // look at text.
    void Fail(const std::string& message) {
        calls.back().onError(platform::backend::BackendError(platform::backend::BackendErrorCode::InternalServerError, message));
    }
};

// Writes the values with commas between them: {5, 6} becomes "5,6", one value has no comma, and an
// empty list gives an empty text.
std::string Join(const std::vector<int32_t>& values) {
    std::string text;
    for (size_t i = 0; i < values.size(); ++i) text += (i ? "," : "") + std::to_string(values[i]);
    return text;
}

// What a call delivered, as text: "result:<value>" or "error:<text>".
using Outcomes = std::vector<std::string>;
using Send = std::function<void(PlayerService::Data::BackendDataManager&, Outcomes*)>;

// The error callback of the operations that report text; none when out is null.
PlayerService::Data::ErrorTextCallback ErrorsTo(Outcomes* out) {
    // A null target yields an empty callback, which is how the tests send an operation with nobody
    // listening.
    if (!out) return nullptr;
    // Only the pointer is captured, so the Outcomes must still exist when the call is answered.
    return [out](const std::string& e) { out->push_back("error:" + e); };
}

// T has to be named at the call, because it cannot be deduced from a lambda passed as
// std::function. As with ErrorsTo, a null target gives an empty callback and the pointer must
// outlive the answer.
template <class T>
PlayerService::Data::Callback<T> ResultsTo(Outcomes* out, std::function<std::string(const T&)> show) {
    if (!out) return nullptr;
    return [out, show](const T& v) { out->push_back("result:" + show(v)); };
}

std::string Bool(const bool& v) { return v ? "true" : "false"; }

// Every operation with a fixed input; a null Outcomes sends it without callbacks.
struct Script {
    const char* name;
    Send send;
};

const std::vector<Script>& Scripts() {
    using BDM = PlayerService::Data::BackendDataManager;
    // Being static, the table is built once and lives on, so the references that SendOf returns
    // into it stay valid.
    static const std::vector<Script> scripts = {
        {"RequestRewardCounts",
         [](BDM& g, Outcomes* out) {
             // Shows the three lists in the order hard, soft, experience, separated by bars, so a
             // swapped list changes the text.
             g.RequestRewardCounts(ResultsTo<RewardData>(out,
                                                         [](const RewardData& r) {
                                                             return Join(r.HardCurrencyLevelData) + "|" +
                                                                    Join(r.SoftCurrencyLevelData) + "|" +
                                                                    Join(r.ExperienceLevelData);
                                                         }),
                                   ErrorsTo(out));
         }},
        {"RequestUpdatePlayerStatistics",
         [](BDM& g, Outcomes* out) {
             // The numbers are kills, deaths, round and Elo in that order. All four differ, so a
             // mix-up shows in the JSON as {"Death":2,"Elo":1350,"Kill":3,"Round":1}.
             g.RequestUpdatePlayerStatistics("P1", 3, 2, 1, 1350,
                                             ResultsTo<std::string>(out, [](const std::string& t) { return t; }),
                                             ErrorsTo(out));
         }},
        {"RequestUpdateMatchRewardExperience",
         [](BDM& g, Outcomes* out) {
             // The outcome lists id, old level, experience and level increase, in that order.
             g.RequestUpdateMatchRewardExperience("P2", true, 7,
                                                  ResultsTo<PlayerExperienceLevelData>(
                                                      out,
                                                      [](const PlayerExperienceLevelData& d) {
                                                          return d.BackendId + "," + std::to_string(d.OldLevel) + "," +
                                                                 std::to_string(d.Experience) + "," +
                                                                 std::to_string(d.LevelIncrease);
                                                      }),
                                                  ErrorsTo(out));
         }},
        {"RequestUpdateMatchRewardSoftCurrency",
         [](BDM& g, Outcomes* out) {
             // Dumping the double through JSON keeps its type visible: a reward of 150 shows as
             // "150.0", not "150".
             g.RequestUpdateMatchRewardSoftCurrency(
                 "P2", false, 0, ResultsTo<double>(out, [](const double& v) { return nlohmann::json(v).dump(); }),
                 ErrorsTo(out));
         }},
        {"RequestMultiplyReward",
         [](BDM& g, Outcomes* out) {
             // The multiplier is a float, yet the JSON must say 1.1; a plain widening of 1.1f to
             // double would print as about 1.10000002.
             g.RequestMultiplyReward("MatchRewardSC", 1.1f, ResultsTo<bool>(out, Bool), ErrorsTo(out));
         }},
        {"RequestEquipSkin",
         [](BDM& g, Outcomes* out) {
             // The callbacks of this operation also carry the weapon id, so the one-argument
             // helpers do not fit and the null case is handled here.
             if (!out) return g.RequestEquipSkin(12, 3, nullptr, nullptr);
             g.RequestEquipSkin(
                 12, 3, [out](int32_t w, const std::string& t) { out->push_back("result:" + std::to_string(w) + "," + t); },
                 [out](int32_t w, const std::string& e) { out->push_back("error:" + std::to_string(w) + "," + e); });
         }},
        {"RequestRewardedFreeChest",
         [](BDM& g, Outcomes* out) { g.RequestRewardedFreeChest(ResultsTo<bool>(out, Bool), ErrorsTo(out)); }},
        {"RequestCollectMissionReward",
         [](BDM& g, Outcomes* out) {
             // Type and step are joined for the mission id: "KillEnemies" and 2 are sent as
             // "KillEnemies_2", with the step also sent on its own.
             g.RequestCollectMissionReward("KillEnemies", "Weapon", 2, true,
                                           ResultsTo<std::optional<std::string>>(
                                               out, [](const std::optional<std::string>& t) { return t.value_or("none"); }),
                                           ErrorsTo(out));
         }},
        {"RequestPlayfabData",
         [](BDM& g, Outcomes* out) {
             // The gateway method and the script it runs have different names; the table goes by
             // the script name, which is what the request carries.
             g.RequestBackendData(
                 "P3",
                 ResultsTo<std::shared_ptr<PlayerBackendData>>(
                     out, [](const std::shared_ptr<PlayerBackendData>& r) { return r->ID() + "," + r->DisplayName(); }),
                 ErrorsTo(out));
         }},
        {"RequestAllPlayfabData",
         [](BDM& g, Outcomes* out) {
             // The caller receives only the number of records; the records themselves go into the
             // gateway's table.
             g.RequestAllBackendData({"P3", "P4"}, ResultsTo<int32_t>(out, [](const int32_t& n) { return std::to_string(n); }),
                                     ErrorsTo(out));
         }},
        {"RequestIsLevelIncreased",
         [](BDM& g, Outcomes* out) { g.RequestIsLevelIncreased(ResultsTo<bool>(out, Bool), ErrorsTo(out)); }},
        {"RequestUpgradeLevel", [](BDM& g, Outcomes*) { g.RequestUpgradeLevel(); }},
        {"RequestAddCoinGold", [](BDM& g, Outcomes*) { g.RequestAddCoinGold(); }},
        {"RequestResetUpgradeWeapons", [](BDM& g, Outcomes*) { g.RequestResetUpgradeWeapons(); }},
    };
    return scripts;
}

// Throws on an unknown name, so a misspelled script in a test fails loudly instead of testing
// nothing.
const Send& SendOf(const std::string& name) {
    for (const Script& script : Scripts()) {
        if (name == script.name) return script.send;
    }
    throw std::invalid_argument("no such script in the table: " + name);
}

// One player's answer in the shape the gateway reads. The level is not a field of its own but the
// statistic named "Level", and the inventory is empty. Tests use it alone, inside an array, or
// dumped to text.
nlohmann::json Player(const std::string& id, const std::string& name, int level) {
    return {{"PlayFabId", id},
            {"InfoResultPayload",
             {{"PlayerProfile", {{"DisplayName", name}}},
              {"PlayerStatistics", {{{"StatisticName", "Level"}, {"Value", level}}}},
              {"UserInventory", nlohmann::json::array()}}}};
}

// Runs the gateway against the recorder, so each test decides when and how a call is answered and
// no backend is needed.
class ScriptCalls : public BackendWorld {
protected:
    void SetUpWorld() override {
        BackendWorld::SetUpWorld();
        // RequestIsLevelIncreased takes no id from its caller and sends this one.
        BackendDataManager::LocalPlayerBackendID() = "LOCAL1";
        // Set after the base setup, so the recorder is the client in effect whatever was installed
        // before.
        platform::backend::IBackendClient::SetCurrent(&scripts);
    }

    // Sends the script with callbacks, answers it and returns what the callbacks got.
    Outcomes AnswerWith(const std::string& name, const nlohmann::json& answer) {
        Outcomes out;
        // Passing the address of a local is fine because Answer runs the callbacks before this
        // function returns.
        SendOf(name)(Gateway(), &out);
        scripts.Answer(answer);
        return out;
    }
    // The failing counterpart of AnswerWith: same sending, but the call ends with an error
    // carrying the message.
    Outcomes FailWith(const std::string& name, const std::string& message) {
        Outcomes out;
        SendOf(name)(Gateway(), &out);
        scripts.Fail(message);
        return out;
    }

    // The client is installed by address, so the recorder lives in the fixture rather than in a
    // single test body.
    ScriptRecorder scripts;
};

WORLD_TEST_F(ScriptCalls, EachScriptSendsItsArgumentsWithTheRevisionAndItsEventOption) {
    // Each row gives the script, its exact argument text and whether the event option is set.
    struct Case {
        const char* name;
        const char* arguments;  // the JSON as sent; "null": none
        bool eventOption;
    };
    const std::vector<Case> cases = {
        {"RequestRewardCounts", "null", true},
        {"RequestUpdatePlayerStatistics", R"({"Death":2,"Elo":1350,"Kill":3,"PlayFabId":"P1","Round":1})", true},
        {"RequestUpdateMatchRewardExperience", R"({"IsWon":true,"KillCount":7,"PlayfabId":"P2"})", true},
        {"RequestUpdateMatchRewardSoftCurrency", R"({"IsWon":false,"KillCount":0,"PlayfabId":"P2"})", true},
        {"RequestMultiplyReward", R"({"HistoryKey":"MatchRewardSC","Multiplier":1.1})", true},
        {"RequestEquipSkin", R"({"SkinId":3,"WeaponId":12})", true},
        {"RequestRewardedFreeChest", "null", true},
        {"RequestCollectMissionReward",
         R"({"CatalogVersion":"OfflineCatalog","MissionId":"KillEnemies_2","MissionStep":2,"MissionType":"Weapon","RewardedVideo":true})",
         true},
        {"RequestPlayfabData", R"({"PlayFabId":"P3"})", false},
        {"RequestAllPlayfabData", R"({"Length":2,"PlayFabIdList":["P3","P4"]})", true},
        {"RequestIsLevelIncreased", R"({"PlayFabId":"LOCAL1"})", true},
        {"RequestUpgradeLevel", "null", true},
        {"RequestAddCoinGold", "null", true},
        {"RequestResetUpgradeWeapons", "null", true},
    };
    // A new entry in Scripts() without a row here fails the test. Only the counts are compared;
    // the names are matched one by one in the loop.
    ASSERT_EQ(cases.size(), Scripts().size()) << "every operation has its case";
    for (const Case& c : cases) {
        // The recorded callbacks point at this local, which ends with the iteration, so the calls
        // of this test are left unanswered.
        Outcomes out;
        SendOf(c.name)(Gateway(), &out);
        ASSERT_FALSE(scripts.calls.empty()) << c.name;
        const CloudScriptRequest& request = scripts.calls.back().request;
        EXPECT_EQ(request.FunctionName, c.name);
        // Compared as text. The JSON library keeps object keys sorted, so the expected strings
        // list them alphabetically, and a call without arguments dumps as "null".
        EXPECT_EQ(request.FunctionParameter.dump(), c.arguments) << c.name;
        EXPECT_EQ(request.Revision, CloudScriptRequest::RevisionSelection::Specific) << c.name;
        // The revision is pinned, so moving the gateway to another one means changing this number
        // as well.
        EXPECT_EQ(request.SpecificRevision, 360) << c.name;
        // False in the table means that the option is left unset, not that it is sent as false.
        EXPECT_EQ(request.GenerateEvent, c.eventOption ? std::optional<bool>(true) : std::nullopt) << c.name;
        EXPECT_TRUE(out.empty()) << c.name << ": nothing is delivered before the answer";
    }
    // One call per operation: none of them may send a second request on its own.
    EXPECT_EQ(scripts.calls.size(), cases.size());
    EXPECT_TRUE(Logs().Contains(engine::LogType::Log, "TRYING TO RESET WEAPONS"));
}

WORLD_TEST_F(ScriptCalls, EachResultIsMappedForItsScript) {
    // Used both as a JSON object and dumped to text, to show that the two forms give the same
    // outcome.
    const nlohmann::json tables = {{"HardCurrency", {5, 6}}, {"SoftCurrency", {1000, 1100}}, {"Experience", {100, 200}}};
    struct Case {
        const char* name;
        nlohmann::json answer;
        std::string expected;
    };
    // Numbers may arrive as integers or as text: "3" and 9 both read as an old level. The
    // statistics script passes text through, turns true into "true" and null into an empty text.
    // For the mission reward, null is a valid answer meaning that there is no value.
    const std::vector<Case> cases = {
        {"RequestRewardCounts", tables, "result:5,6|1000,1100|100,200"},
        {"RequestRewardCounts", tables.dump(), "result:5,6|1000,1100|100,200"},  // the text form reads the same
        {"RequestUpdatePlayerStatistics", true, "result:true"},
        {"RequestUpdatePlayerStatistics", "done", "result:done"},
        {"RequestUpdatePlayerStatistics", nullptr, "result:"},
        // BackendId is the id the request was about.
        {"RequestUpdateMatchRewardExperience", {{"OldLevel", "3"}, {"TargetExperience", "450"}, {"LevelIncrease", 1}},
         "result:P2,3,450,1"},
        {"RequestUpdateMatchRewardExperience", R"({"OldLevel":9,"TargetExperience":0,"LevelIncrease":"0"})",
         "result:P2,9,0,0"},
        // The reward the script paid, not the execution time the backend reports.
        {"RequestUpdateMatchRewardSoftCurrency", 150, "result:150.0"},
        {"RequestMultiplyReward", true, "result:true"},
        {"RequestMultiplyReward", false, "result:false"},
        {"RequestEquipSkin", "5", "result:12,5"},
        {"RequestEquipSkin", "6", "result:12,6"},
        // The script's own answer: it refuses a second free chest within the period.
        {"RequestRewardedFreeChest", true, "result:true"},
        {"RequestRewardedFreeChest", false, "result:false"},
        {"RequestCollectMissionReward", "5", "result:5"},
        {"RequestCollectMissionReward", nullptr, "result:none"},
        {"RequestPlayfabData", Player("P3", "Ann", 7), "result:P3,Ann"},
        {"RequestAllPlayfabData", nlohmann::json::array({Player("P3", "Ann", 7), Player("P4", "Bo", 2)}), "result:2"},
        {"RequestAllPlayfabData", nlohmann::json::array(), "result:0"},
        {"RequestIsLevelIncreased", false, "result:false"},
    };
    for (const Case& c : cases) {
        // The whole list is compared, so a second callback or an additional error would fail the
        // case as well.
        EXPECT_EQ(AnswerWith(c.name, c.answer), Outcomes{c.expected}) << c.name << " answered " << c.answer.dump();
    }
    EXPECT_EQ(Logs().Count(engine::LogType::Error), 0) << Logs().Dump();
}

WORLD_TEST_F(ScriptCalls, AResultOfTheWrongShapeIsLoggedAndReachesTheErrorCallback) {
    struct Case {
        const char* name;
        nlohmann::json answer;
        std::string naming;  // in the error text
    };
    // No coercion takes place: 1 and "yes" are not booleans, and 5 is not text.
    // RequestUpdatePlayerStatistics has no row because it accepts a boolean, text and null alike,
    // and RequestPlayfabData is tested separately because its error callback gets only the player
    // id.
    const std::vector<Case> cases = {
        {"RequestRewardCounts", {{"HardCurrency", {5}}, {"SoftCurrency", {1000}}}, "\"Experience\""},
        {"RequestRewardCounts", "not json", "not a table of integer arrays"},
        {"RequestRewardCounts", nullptr, "no result"},
        {"RequestUpdateMatchRewardExperience", "[1,2]", "not a JSON object"},
        {"RequestUpdateMatchRewardExperience", {{"OldLevel", "3"}, {"TargetExperience", "x"}, {"LevelIncrease", 0}},
         "TargetExperience"},
        {"RequestUpdateMatchRewardExperience", {{"OldLevel", 3}, {"TargetExperience", 450}}, "\"LevelIncrease\""},
        {"RequestUpdateMatchRewardSoftCurrency", "lots", "not an amount"},
        {"RequestMultiplyReward", "yes", "not a boolean"},
        {"RequestRewardedFreeChest", 1, "not a boolean"},
        {"RequestIsLevelIncreased", nullptr, "not a boolean"},
        {"RequestCollectMissionReward", 5, "not text"},
        {"RequestAllPlayfabData", Player("P3", "Ann", 7), "not a JSON array"},
    };
    for (const Case& c : cases) {
        const Outcomes out = AnswerWith(c.name, c.answer);
        // One outcome means that the error callback ran once and the result callback did not run.
        ASSERT_EQ(out.size(), 1u) << c.name;
        const std::string prefix = std::string("error:Cloud script ") + c.name + " answered a result it should not: ";
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // text begins with the prefix.
        EXPECT_EQ(out[0].rfind(prefix, 0), 0u) << out[0];
        EXPECT_NE(out[0].find(c.naming), std::string::npos) << out[0];
        // Dropping the six characters of "error:" leaves the message itself, which must appear in
        // the log with the same wording that the caller got.
        EXPECT_TRUE(Logs().Contains(engine::LogType::Error, out[0].substr(6))) << c.name;
    }

    // A skin script that returns no code still tells the caller which weapon it was about.
    const Outcomes skin = AnswerWith("RequestEquipSkin", nullptr);
    ASSERT_EQ(skin.size(), 1u);
    EXPECT_EQ(skin[0].rfind("error:12,Cloud script RequestEquipSkin answered a result it should not: no result code", 0), 0u)
        << skin[0];
}

WORLD_TEST_F(ScriptCalls, BackendErrorsReachTheErrorCallbackAsText) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"RequestRewardCounts", "error:boom"},
        {"RequestUpdatePlayerStatistics", "error:boom"},
        {"RequestUpdateMatchRewardExperience", "error:boom"},
        {"RequestUpdateMatchRewardSoftCurrency", "error:boom"},
        {"RequestMultiplyReward", "error:boom"},
        {"RequestEquipSkin", "error:12,boom"},
        {"RequestRewardedFreeChest", "error:boom"},
        {"RequestCollectMissionReward", "error:boom"},
        {"RequestPlayfabData", "error:P3"},  // the requested id, not the text
        {"RequestAllPlayfabData", "error:boom"},
        {"RequestIsLevelIncreased", "error:boom"},
    };
    // The message reaches the caller unchanged, except for the skin script, which adds its weapon
    // id, and the player record, which gives the id instead.
    for (const auto& [name, expected] : cases) EXPECT_EQ(FailWith(name, "boom"), Outcomes{expected}) << name;
    // As that caller hears only the id, the log is where the failure of the operation is recorded.
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "RequestPlayfabData of player P3 failed"));

    // The developer scripts ignore what comes back, but a failed reset is logged with its message.
    for (const char* name : {"RequestUpgradeLevel", "RequestAddCoinGold", "RequestResetUpgradeWeapons"}) {
        // These three operations take no callbacks, so the null target makes no difference to
        // them. Each is sent twice, once for a null answer and once for an error.
        SendOf(name)(Gateway(), nullptr);
        scripts.Answer(nullptr);
        SendOf(name)(Gateway(), nullptr);
        scripts.Fail(std::string(name) + " refused");
    }
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "RequestResetUpgradeWeapons refused"));
    // Only the reset reports its failure; the other two must stay silent, which is why their
    // absence is checked.
    EXPECT_FALSE(Logs().Contains("RequestUpgradeLevel refused"));
    EXPECT_FALSE(Logs().Contains("RequestAddCoinGold refused"));
}

WORLD_TEST_F(ScriptCalls, WithoutCallbacksNothingIsReadAndNothingBreaks) {
    // Wrong shapes for every script that reads its result: without a result callback nothing reads them.
    const std::vector<std::pair<const char*, nlohmann::json>> answers = {
        {"RequestRewardCounts", "not json"},       {"RequestUpdatePlayerStatistics", nullptr},
        {"RequestUpdateMatchRewardExperience", 1}, {"RequestUpdateMatchRewardSoftCurrency", "x"},
        {"RequestMultiplyReward", "x"},            {"RequestEquipSkin", nullptr},
        {"RequestRewardedFreeChest", "x"},         {"RequestCollectMissionReward", 5},
        {"RequestIsLevelIncreased", "x"},
    };
    for (const auto& [name, answer] : answers) {
        // Every operation is sent twice because each recorded call is ended once, first by an
        // answer of the wrong shape and then by an error.
        SendOf(name)(Gateway(), nullptr);
        scripts.Answer(answer);
        SendOf(name)(Gateway(), nullptr);
        scripts.Fail("boom");
    }
    // For these nine scripts, neither a wrong shape nor a backend error is logged when no callback
    // was given.
    EXPECT_EQ(Logs().Count(engine::LogType::Error), 0) << Logs().Dump();

    // The other-player records are still stored: that is the gateway's own table.
    SendOf("RequestPlayfabData")(Gateway(), nullptr);
    scripts.Answer(Player("P3", "Ann", 7));
    // ASSERT guards the at() on the next line, which would throw without the record.
    ASSERT_TRUE(Gateway().BackendDataList().contains("P3"));
    // The level comes from the "Level" statistic in the payload, so the record was filled and not
    // just created.
    EXPECT_EQ(Gateway().BackendDataList().at("P3")->Level(), 7);
}

WORLD_TEST_F(ScriptCalls, AnotherPlayersRecordReplacesTheStoredOneOrLeavesNone) {
    // Puts a record in place first, so that the answer has something to replace.
    Gateway().CheckDictionary("P3");
    // Holding the old record keeps its memory in use, so the new one cannot get the same address
    // and the pointer comparison below means something.
    const std::shared_ptr<PlayerBackendData> old = Gateway().BackendDataList().at("P3");
    std::shared_ptr<PlayerBackendData> delivered;
    Gateway().RequestBackendData(
        "P3", [&](const std::shared_ptr<PlayerBackendData>& r) { delivered = r; }, nullptr);
    scripts.Answer(Player("P3", "Ann", 7).dump());  // as text, as the real backend may give it
    ASSERT_TRUE(delivered);
    EXPECT_NE(delivered, old);
    EXPECT_EQ(Gateway().BackendDataList().at("P3"), delivered) << "the caller gets the stored record";
    EXPECT_EQ(delivered->Level(), 7);

    // A payload without statistics builds no record: the old one is gone and the caller hears the id.
    Outcomes out = AnswerWith("RequestPlayfabData", {{"PlayFabId", "P3"}, {"InfoResultPayload", {{"PlayerProfile", {}}}}});
    // The caller hears only the id; the reason goes to the log.
    EXPECT_EQ(out, Outcomes{"error:P3"});
    // No outdated record is kept after an unreadable answer, so code that reads the table must
    // expect the id to be absent.
    EXPECT_FALSE(Gateway().BackendDataList().contains("P3"));
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "RequestPlayfabData answered a result it should not"));
    // Text that does not parse as JSON ends the same way as a payload with parts left out.
    EXPECT_EQ(AnswerWith("RequestPlayfabData", "{ broken"), Outcomes{"error:P3"});
}

WORLD_TEST_F(ScriptCalls, TheLobbyAsksTheGatewayForANewPlayersRecord) {
    auto* lobby = engine::GameObject::Create("Lobby")->AddComponent<BackendLobbyManager>();
    Outcomes out;
    const auto keep = [&out](const std::shared_ptr<PlayerBackendData>& r) { out.push_back("result:" + r->DisplayName()); };
    const auto fail = [&out](const std::string& e) { out.push_back("error:" + e); };
    // The lobby sends through the gateway at once, so the call can be inspected on the next line.
    lobby->DoNewPlayerProcess("P7", keep, fail);
    ASSERT_EQ(scripts.calls.size(), 1u);
    EXPECT_EQ(scripts.calls.back().request.FunctionName, "RequestPlayfabData");
    EXPECT_EQ(scripts.calls.back().request.FunctionParameter.dump(), R"({"PlayFabId":"P7"})");
    scripts.Answer(Player("P7", "Eve", 4));
    EXPECT_EQ(out, Outcomes{"result:Eve"});
    // The lobby's request also fills the gateway's table, beyond delivering the record to the
    // callback.
    EXPECT_EQ(Gateway().BackendDataList().at("P7")->Level(), 4);

    lobby->DoNewPlayerProcess("P8", keep, fail);
    scripts.Fail("boom");
    // Again the id and not "boom", because the lobby passes on what the gateway reports.
    EXPECT_EQ(out, (Outcomes{"result:Eve", "error:P8"}));
    // Still empty after the failed request for P8, so the failure leaves no entry behind here.
    EXPECT_TRUE(lobby->TryCountsForNewPlayers().empty());

    // Without a gateway nothing is sent; the caller hears the id.
    engine::DestroyImmediate(Gateway().GetGameObject());
    lobby->DoNewPlayerProcess("P9", keep, fail);
    // The two calls are those for P7 and P8; the request for P9 must not reach the client.
    EXPECT_EQ(scripts.calls.size(), 2u);
    EXPECT_EQ(out.back(), "error:P9");
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "there is no backend gateway"));
}

WORLD_TEST_F(ScriptCalls, AllPlayersRecordsReplaceTheTableUpToAFailingOne) {
    // This record is in no answer, so it shows whether the table is replaced or merely added to.
    Gateway().CheckDictionary("OLD");
    EXPECT_EQ(AnswerWith("RequestAllPlayfabData",
                         nlohmann::json::array({Player("P3", "Ann", 7), Player("P4", "Bo", 2)}).dump()),
              Outcomes{"result:2"});
    // Two records, P3 and P4: "OLD" is gone.
    ASSERT_EQ(Gateway().BackendDataList().size(), 2u);
    EXPECT_EQ(Gateway().BackendDataList().at("P4")->DisplayName(), "Bo");

    // The records before the failing element stay; the caller hears of the failure.
    const Outcomes out = AnswerWith("RequestAllPlayfabData",
                                    nlohmann::json::array({Player("P5", "Cy", 1), nlohmann::json::object(),
                                                           Player("P6", "Di", 1)}));
    ASSERT_EQ(out.size(), 1u);
    // Elements are counted from 0, so element 1 is the empty object in second place.
    EXPECT_NE(out[0].find("element 1"), std::string::npos) << out[0];
    // P3 and P4 from the first answer are gone, P5 was stored before the failure, and P6 behind
    // the failing element was not reached.
    ASSERT_EQ(Gateway().BackendDataList().size(), 1u);
    EXPECT_TRUE(Gateway().BackendDataList().contains("P5"));
}

WORLD_TEST_F(ScriptCalls, TwoCallsInFlightEachGetTheirOwnAnswer) {
    std::vector<std::string> seen;
    for (const char* id : {"A", "B"}) {
        Gateway().RequestUpdateMatchRewardExperience(
            id, true, 1, [&](const PlayerExperienceLevelData& d) { seen.push_back(d.BackendId + std::to_string(d.OldLevel)); },
            nullptr);
    }
    ASSERT_EQ(scripts.calls.size(), 2u);
    // Answers a call chosen by its position, which Answer cannot do because it takes the latest
    // one.
    const auto answer = [&](size_t index, int oldLevel) {
        platform::backend::CloudScriptResult result;
        // The answer names no player, so the id in the delivered data can come only from the
        // request it belongs to.
        result.FunctionResult = {{"OldLevel", oldLevel}, {"TargetExperience", 0}, {"LevelIncrease", 0}};
        scripts.calls[index].onResult(result);
    };
    // Answered in reverse order, so keeping just the last requested id in shared state would mix
    // the two up.
    answer(1, 4);
    answer(0, 3);
    // B was answered first with level 4, then A with level 3; each callback has its own id and
    // level.
    EXPECT_EQ(seen, (std::vector<std::string>{"B4", "A3"}));
}

WORLD_TEST_F(ScriptCalls, TheTutorialControllerIsTheOneInstanceAndNoTutorialRunsAtFirst) {
    using TorvexTutorial::TutorialController;
    // Before a controller exists, TryInstance gives null, so callers can ask without creating one.
    EXPECT_EQ(TutorialController::TryInstance(), nullptr);
    TutorialController* controller =
        engine::GameObject::Create("TutorialController")->AddComponent<TutorialController>();
    ASSERT_EQ(TutorialController::TryInstance(), controller);
    EXPECT_FALSE(TutorialController::Instance()->IsInTutorial());
}

// Against the real backend scripts.
class ScriptsOnServer : public BackendWorld {
protected:
    void SetUpWorld() override {
        BackendWorld::SetUpWorld();
        // ASSERT leaves only this setup function, and the log dump shows why the launch did not
        // succeed.
        ASSERT_TRUE(Launch()) << Logs().Dump();
        // Forgets the calls made during launch, so the recorded list holds only what the test
        // itself sends.
        client->ClearCalls();
    }

    // Turns a callback operation into a blocking one: it sends, steps the world until either
    // callback has run, and returns the value. On an error or when no answer comes, the
    // expectation fails and the result is empty. T must be named by the caller, as it cannot be
    // deduced from a lambda.
    template <class T>
    std::optional<T> Await(const std::function<void(PlayerService::Data::Callback<T>, PlayerService::Data::ErrorTextCallback)>& send) {
        std::optional<T> value;
        std::optional<std::string> error;
        send([&](const T& v) { value = v; }, [&](const std::string& e) { error = e; });
        EXPECT_TRUE(StepUntil([&] { return value || error; })) << "no answer";
        // The message is evaluated only when the check fails, and then the error is set.
        EXPECT_FALSE(error) << *error;
        return value;
    }
};

WORLD_TEST_F(ScriptsOnServer, TheRewardTablesTheFreeChestAndTheMatchRewardReadAsTheGameExpects) {
    const std::optional<RewardData> tables = Await<RewardData>([&](auto onResult, auto onError) {
        Gateway().RequestRewardCounts(std::move(onResult), std::move(onError));
    });
    ASSERT_TRUE(tables);
    // Checked first, because the size comparisons below would also hold for three empty lists.
    EXPECT_FALSE(tables->ExperienceLevelData.empty());
    EXPECT_EQ(tables->HardCurrencyLevelData.size(), tables->ExperienceLevelData.size());
    EXPECT_EQ(tables->SoftCurrencyLevelData.size(), tables->ExperienceLevelData.size());

    // The first free chest of the period is granted, a second is refused and the caller hears so.
    const auto freeChest = [&] {
        // An empty optional equals neither true nor false, so a missing answer fails both
        // comparisons below.
        return Await<bool>([&](auto onResult, auto onError) {
            Gateway().RequestRewardedFreeChest(std::move(onResult), std::move(onError));
        });
    };
    // The order matters: the first request uses up the chest, and only then can the second be
    // refused.
    EXPECT_EQ(freeChest(), true);
    EXPECT_EQ(freeChest(), false);

    // A won match with kills pays a whole amount of soft currency, which is what the caller gets.
    const std::string id = BackendDataManager::LocalPlayerBackendID();
    const std::optional<double> reward = Await<double>([&](auto onResult, auto onError) {
        Gateway().RequestUpdateMatchRewardSoftCurrency(id, true, 4, std::move(onResult), std::move(onError));
    });
    // Stops here without a reward, since the lines below dereference it.
    ASSERT_TRUE(reward);
    EXPECT_GE(*reward, 1.0);
    // The conversion to an integer and back drops a fraction: 150.0 stays equal, while 150.5 would
    // come back as 150.0.
    EXPECT_EQ(*reward, static_cast<double>(static_cast<int64_t>(*reward)));

    // The client recorded the arguments as sent.
    const auto& calls = client->Calls();
    ASSERT_FALSE(calls.empty());
    // The last recorded call is the soft-currency request, because nothing is sent after it in
    // this test.
    EXPECT_EQ(calls.back().Operation, platform::backend::BackendOperation::ExecuteCloudScript);
    // The keys are in alphabetical order as the library dumps them, and the player's id is spliced
    // in between the two raw strings.
    EXPECT_EQ(calls.back().Arguments.at("FunctionParameter").dump(),
              R"({"IsWon":true,"KillCount":4,"PlayfabId":")" + id + R"("})");
}

}  // namespace
}  // namespace torvex::test
