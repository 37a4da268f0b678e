// The measurement pipeline: the batch file's lines, the flush timing, the two sinks and the
// failure reports, on the loading scene's persistent manager.
#include "tests/boot/BootWorld.h"

#include "core/Utility.h"
#include "platform/engine/DataFiles.h"
#include "platform/engine/Device.h"
#include "platform/engine/FileUtil.h"
#include "platform/services/CrashReporter.h"
#include "platform/services/InProcessEngineAnalytics.h"
#include "platform/services/InProcessHostedAnalytics.h"
#include "services/AnalyticsManager.h"
#include "services/EngineAnalyticsEventHandler.h"
#include "services/HostedAnalyticsEventHandler.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using platform::services::Services;
using Ruvelle::Analytics::AnalyticsManager;
using Ruvelle::Analytics::HostedAnalyticsEventHandler;
using Ruvelle::Analytics::SingleMeasurement;

namespace {

// A sink of a class the batch file's reader does not know.
class ForeignSink final : public Ruvelle::Analytics::IAnalyticsEventHandler {
public:
    void Populate(const SingleMeasurement&) override {}
    void Send() override {}
    // Written to the batch file as the sink's "$type". The reader cannot turn it back into a sink,
    // which makes the line unreadable.
    const char* TypeTag() const override { return "Test.ForeignSink"; }
};

// Shared ground for the tests below: it starts the manager, builds measurements with one or two
// sinks, and looks at both ends of the pipeline, the file on disk and the events the in-process
// services recorded.
class AnalyticsPipeline : public torvex::test::BootWorld {
protected:
    // Run this first in a world and again after a restart. It loads the scene that brings up the
    // manager and turns on recording in both services, because the tests read the recorded events
    // back by name.
    AnalyticsManager& Boot() {
        LoadLoadingScene();
        Services::LocalEngineAnalytics().SetRecordAllEvents(true);
        Services::LocalHostedAnalytics().SetRecordAllEvents(true);
        AnalyticsManager* manager = AnalyticsManager::TryInstance();
        EXPECT_NE(manager, nullptr);
        return *manager;
    }
    // The sinks' order matters to the file tests: the engine's comes first in the written
    // "AnalyticsEventHandlers" list.
    static SingleMeasurement Both(const std::string& name) {
        const SingleMeasurement::Handler sinks[] = {std::make_shared<EngineAnalyticsEventHandler>(),
                                                    std::make_shared<HostedAnalyticsEventHandler>()};
        return SingleMeasurement(name, sinks, 2);
    }
    static SingleMeasurement EngineOnly(const std::string& name) {
        return SingleMeasurement(name, std::make_shared<EngineAnalyticsEventHandler>());
    }
    // The batch file's lines as they are on disk, decoded.
    std::vector<std::string> DiskLines() {
        // File writes finish on another thread. Waiting here lets the read see the lines queued so
        // far instead of an older state of the file.
        engine::DataFiles::Current()->WaitForWrites();
        std::ifstream in(DataDir() / AnalyticsManager::kBatchFileName, std::ios::binary);
        std::vector<std::string> lines;
        // If the file cannot be opened, getline fails at once and the list stays empty.
        for (std::string line; std::getline(in, line);) lines.push_back(Utility::Base64Decode(line));
        return lines;
    }
    static int EngineCount(const std::string& name) {
        int count = 0;
        for (const auto& event : Services::LocalEngineAnalytics().Events()) count += event.name == name ? 1 : 0;
        return count;
    }
    // Replaces the whole file with raw lines and goes past the manager, as if an earlier run had
    // left them. Callers encode the lines themselves, which also lets them plant broken ones.
    static void WriteBatchFile(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        engine::DataFiles::Current()->WriteAll(AnalyticsManager::kBatchFileName, text);
    }
};

}  // namespace

WORLD_TEST_F(AnalyticsPipeline, EachLineIsBase64OfTheMeasurementsJsonWithCleanedParameters) {
    AnalyticsManager& manager = Boot();
    // Starts from an empty batch, so that the count of 1 and the single line below come from this
    // measurement alone.
    manager.DeleteAnalytics();
    SingleMeasurement measurement = Both("chest_opened");
    // Separators at the ends go and each inner run becomes one "_": " key," turns into "key" and
    // "Big Chest, Red" into "Big_Chest_Red". Text values also get quotes of their own, which the
    // JSON then escapes.
    measurement.AddParameter(" key,", "Big Chest, Red");
    measurement.AddParameter("ratio", 1.0f);
    measurement.AddParameter("half", 0.5f);
    measurement.AddParameter("count", 7);
    measurement.AddParameter("kills", int16_t{3});
    measurement.AddParameter("paused", true);
    // An empty text value is left out, and so is a parameter whose name is empty.
    measurement.AddParameter("empty", "");
    measurement.AddParameter("", 4);
    measurement.AddParameter(" key", "again");       // cleans to the present "key"
    measurement.AddParameter("big,, chest", 1);      // a run of separators is one "_"
    measurement.AddParameter("big_chest", 2);        // present already
    measurement.AddParameter("wide", int64_t{5});    // not a kind a measurement is built with
    manager.TryToAddMeasurement(measurement);
    EXPECT_EQ(manager.BatchedEventsCount(), 1);

    // When a cleaned name is already present the first value stays, so "key" keeps its chest and
    // "big_chest" its 1. The float 1 is written as 1.0, which lets the reader tell it from an
    // integer.
    const std::string json =
        R"({"Name":"chest_opened","Fields":{"key":"\"Big_Chest_Red\"","ratio":1.0,"half":0.5,"count":7,"kills":3,)"
        R"("paused":true,"big_chest":1},"AnalyticsEventHandlers":[{"$type":"EngineAnalyticsEventHandler"},)"
        R"({"$type":"Ruvelle.Analytics.HostedAnalyticsEventHandler"}]})";
    EXPECT_EQ(DiskLines(), std::vector<std::string>{json});
    const auto raw = engine::DataFiles::Current()->ReadLines(AnalyticsManager::kBatchFileName);
    ASSERT_TRUE(raw.has_value());
    EXPECT_EQ(*raw, std::vector<std::string>{Utility::Base64Encode(json)});
}

WORLD_TEST_F(AnalyticsPipeline, FlushesTenSecondsAfterCreationThenEveryFortyOrAfterTwentyQueued) {
    AnalyticsManager& manager = Boot();
    manager.TryToAddMeasurement(EngineOnly("probe_first"));
    // 8.5 seconds fall short of the first flush at ten; the next step brings the total to 10.5 and
    // passes it.
    StepSeconds(8.5f);
    EXPECT_EQ(EngineCount("probe_first"), 0);
    StepSeconds(2.0f);
    EXPECT_EQ(EngineCount("probe_first"), 1);
    EXPECT_EQ(manager.BatchedEventsCount(), 0);
    EXPECT_TRUE(DiskLines().empty());

    // With no file a flush sends nothing and the timer restarts.
    ASSERT_TRUE(engine::DataFiles::Current()->Delete(AnalyticsManager::kBatchFileName));
    const size_t sent = Services::LocalEngineAnalytics().Events().size();
    StepSeconds(40.0f);
    EXPECT_EQ(Services::LocalEngineAnalytics().Events().size(), sent);
    // The timer counts down from 40. The first flush fell between 8.5 and 10.5 seconds, so 40
    // seconds after the later mark the next one is less than 2 seconds old, and more than 38
    // remain.
    EXPECT_GT(manager.SendAnalyticsTimer(), 38.0f);

    manager.TryToAddMeasurement(EngineOnly("probe_late"));
    StepSeconds(5.0f);
    EXPECT_EQ(EngineCount("probe_late"), 0);
    // The waiting measurement and these 20 make at least 21, over the limit. Adding does not flush
    // by itself; the next frame does, long before the timer runs out, and sends the older one as
    // well.
    for (int i = 0; i < 20; ++i) manager.TryToAddMeasurement(EngineOnly("probe_burst"));
    EXPECT_GE(manager.BatchedEventsCount(), 21);
    StepFrames(1);
    EXPECT_EQ(EngineCount("probe_burst"), 20);
    EXPECT_EQ(EngineCount("probe_late"), 1);
    EXPECT_EQ(manager.BatchedEventsCount(), 0);
    // A flush caused by the count restarts the timer too.
    EXPECT_GT(manager.SendAnalyticsTimer(), 39.9f);
}

WORLD_TEST_F(AnalyticsPipeline, SinksTakeWhatTheirServiceTakes) {
    AnalyticsManager& manager = Boot();
    // Until this is set the hosted sink sends nothing, so the checks on hosted events depend on
    // it.
    manager.SetHostedAnalyticsReady(true);
    auto& hosted = Services::LocalHostedAnalytics();
    auto& engineService = Services::LocalEngineAnalytics();
    using platform::services::AnalyticsParameter;
    using platform::services::EngineAnalyticsKind;

    // A truth value reaches the engine only; alone, the hosted event has no parameter.
    SingleMeasurement truth = Both("truth_only");
    truth.AddParameter("flag", true);
    manager.SendSingleMeasurement(truth);
    ASSERT_NE(hosted.FindLastEvent("truth_only"), nullptr);
    EXPECT_TRUE(hosted.FindLastEvent("truth_only")->parameters.empty());
    ASSERT_NE(engineService.FindLastEvent("truth_only"), nullptr);
    EXPECT_EQ(engineService.FindLastEvent("truth_only")->data,
              (platform::services::EngineAnalyticsData{{"flag", platform::services::EngineAnalyticsValue(true)}}));

    // A 16-bit integer is an integer parameter sent at once and after the file (64-bit there).
    SingleMeasurement shortNow = Both("short_now");
    shortNow.AddParameter("kill", int16_t{12});
    shortNow.AddParameter("ratio", 0.25f);
    manager.SendSingleMeasurement(shortNow);
    // Only the name differs, so the direct route and the one through the file must give equal
    // parameters. The file has no 16-bit kind, hence the 64-bit 12 in the expected list for both.
    SingleMeasurement shortLater = shortNow;
    shortLater.Name = "short_later";
    manager.TryToAddMeasurement(shortLater);
    manager.SendCollectedMeasurements();
    const std::vector<AnalyticsParameter> expected{{"kill", int64_t{12}}, {"ratio", 0.25}};
    ASSERT_NE(hosted.FindLastEvent("short_now"), nullptr);
    EXPECT_EQ(hosted.FindLastEvent("short_now")->parameters, expected);
    ASSERT_NE(hosted.FindLastEvent("short_later"), nullptr);
    EXPECT_EQ(hosted.FindLastEvent("short_later")->parameters, expected);

    // Flushed before the hosted service is ready: it never gets it.
    manager.SetHostedAnalyticsReady(false);
    manager.TryToAddMeasurement(Both("too_early"));
    manager.SendCollectedMeasurements();
    manager.SetHostedAnalyticsReady(true);
    // The earlier flush already took the measurement out of the file. This one finds nothing to
    // repeat, which is also why the engine's count stays at 1.
    manager.SendCollectedMeasurements();
    EXPECT_EQ(hosted.FindLastEvent("too_early"), nullptr);
    EXPECT_EQ(EngineCount("too_early"), 1);

    // The engine call by the name.
    const std::pair<const char*, EngineAnalyticsKind> routes[] = {
        {"TDM_level_start", EngineAnalyticsKind::LevelStart},
        {"Basics_level_end", EngineAnalyticsKind::LevelComplete},
        {"FFA_level_quit", EngineAnalyticsKind::LevelQuit},
        {"player_killed", EngineAnalyticsKind::Custom},
    };
    for (const auto& [name, kind] : routes) {
        manager.SendSingleMeasurement(EngineOnly(name));
        ASSERT_NE(engineService.FindLastEvent(name), nullptr) << name;
        EXPECT_EQ(engineService.FindLastEvent(name)->kind, kind) << name;
    }

    // Inside the editor no sink sends.
    World().GetDevice().isEditor = true;
    manager.SendSingleMeasurement(Both("in_editor"));
    World().GetDevice().isEditor = false;
    EXPECT_EQ(hosted.FindLastEvent("in_editor"), nullptr);
    EXPECT_EQ(engineService.FindLastEvent("in_editor"), nullptr);
}

WORLD_TEST_F(AnalyticsPipeline, OneBadLineCostsNothingElse) {
    AnalyticsManager& manager = Boot();
    manager.SetHostedAnalyticsReady(true);
    const auto encode = [](const std::string& json) { return Utility::Base64Encode(json); };
    const std::string engineTag = R"([{"$type":"EngineAnalyticsEventHandler"}])";
    // Eight lines, six of them unreadable: text that is not Base64, broken JSON, an empty line, an
    // unknown sink type, a list as a field value, and a name that is not UTF-8. The good ones
    // stand first and last to show that reading goes on past every failure.
    WriteBatchFile({
        encode(R"({"Name":"good_first","Fields":{"n":1},"AnalyticsEventHandlers":)" + engineTag + "}"),
        "!!not base64!!",
        encode("{not json"),
        "",
        encode(R"({"Name":"typed","Fields":{},"AnalyticsEventHandlers":[{"$type":"System.IO.File"}]})"),
        encode(R"({"Name":"listy","Fields":{"x":[1]},"AnalyticsEventHandlers":)" + engineTag + "}"),
        encode("{\"Name\":\"bad\xff\",\"Fields\":{},\"AnalyticsEventHandlers\":" + engineTag + "}"),
        encode(R"({"Name":"good_last","Fields":{"t":"\"x\""},"AnalyticsEventHandlers":)" + engineTag + "}"),
    });
    manager.SendCollectedMeasurements();

    EXPECT_EQ(EngineCount("good_first"), 1);
    EXPECT_EQ(EngineCount("good_last"), 1);
    EXPECT_EQ(EngineCount("typed") + EngineCount("listy"), 0);
    // The failure goes out at once through the hosted service and also to the crash reporter,
    // under the same name.
    EXPECT_NE(Services::LocalHostedAnalytics().FindLastEvent("failure_analytics_batch_send"), nullptr);
    ASSERT_FALSE(platform::services::CrashReporter::Reports().empty());
    EXPECT_EQ(platform::services::CrashReporter::Reports().back().Name, "failure_analytics_batch_send");
    // Six bad lines make one message, which gives their number and the reason of the first.
    EXPECT_EQ(Logs().CountContaining("6 unreadable lines of appInfo.dat skipped; the first: not Base64"), 1);
    // The bad lines are removed together with the good ones, so they are not read and reported
    // again at the next flush.
    EXPECT_TRUE(DiskLines().empty());
    EXPECT_EQ(manager.BatchedEventsCount(), 0);
}

WORLD_TEST_F(AnalyticsPipeline, FailuresAreReportedCutToNinetyNineUtf16Units) {
    AnalyticsManager& manager = Boot();
    manager.SetHostedAnalyticsReady(true);
    struct Row {
        std::string text, reported;
    };
    const std::string emoji = "\xF0\x9F\x98\x80";  // two UTF-16 units
    // In the third row 98 + 2 = 100 units is one too many, and a character is not split, so the
    // whole emoji goes and 98 units remain. In the fourth 97 + 2 = 99 just fits and only the "e"
    // is cut.
    const Row rows[] = {
        {std::string(40, 'a'), std::string(40, 'a')},
        {std::string(300, 'b'), std::string(99, 'b')},
        {std::string(98, 'c') + emoji, std::string(98, 'c')},
        {std::string(97, 'd') + emoji + "e", std::string(97, 'd') + emoji},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(AnalyticsManager::CutToUtf16Units(row.text, 99), row.reported);
    }

    // A handler failure counts twice and queues "failure_" + name with the id and the cut text.
    manager.DeleteAnalytics();
    manager.BatchAnalyticsFailure("player_died", std::runtime_error(std::string(300, 'x')));
    // The count is not the number of lines here: one failure adds 2 to it but writes a single
    // line.
    EXPECT_EQ(manager.BatchedEventsCount(), 2);
    const auto lines = DiskLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(R"("Name":"failure_player_died")"), std::string::npos);
    // The 99 units are counted before the text gets its added quotes, which appear escaped in the
    // JSON.
    EXPECT_NE(lines[0].find(R"("exception":"\")" + std::string(99, 'x') + R"(\"")"), std::string::npos);
    EXPECT_EQ(platform::services::CrashReporter::Reports().back().Name, "failure_player_died");

    // A measurement that cannot be written is reported at once and not counted.
    SingleMeasurement broken = Both("broken\xC3");
    manager.TryToAddMeasurement(broken);
    EXPECT_EQ(manager.BatchedEventsCount(), 2);
    EXPECT_NE(Services::LocalHostedAnalytics().FindLastEvent("failure_analytics_add"), nullptr);
    EXPECT_EQ(platform::services::CrashReporter::Reports().back().Name, "failure_analytics_add");

    // The same failure again is reported and queued again, but logged once.
    const size_t reportsBefore = platform::services::CrashReporter::Reports().size();
    // Name and text are the same as before, so the log stays at one message while the report, the
    // line and the count of 2 are repeated. The other reason further down is logged anew.
    manager.BatchAnalyticsFailure("player_died", std::runtime_error(std::string(300, 'x')));
    EXPECT_EQ(manager.BatchedEventsCount(), 4);
    EXPECT_EQ(platform::services::CrashReporter::Reports().size(), reportsBefore + 1);
    EXPECT_EQ(DiskLines().size(), 2u);
    EXPECT_EQ(Logs().CountContaining("Analytics: building player_died failed"), 1);
    manager.BatchAnalyticsFailure("player_died", std::runtime_error("another reason"));
    EXPECT_EQ(Logs().CountContaining("Analytics: building player_died failed"), 2);
}

WORLD_TEST_F(AnalyticsPipeline, AtMostAThousandLinesWaitAndQueueingNeverWritesInTheFrame) {
    AnalyticsManager& manager = Boot();
    manager.DeleteAnalytics();
    // Counts file syncs made on the world's own thread. An unchanged number after the burst, and
    // again after the flush, shows that the disk work is done elsewhere and does not hold up a
    // frame.
    const int64_t syncs = engine::FileSyncsOnWorldThread();
    // No frame passes inside the loop, so no flush can make room. The five lines over the limit
    // are dropped, with one message for all of them.
    for (int i = 0; i < AnalyticsManager::kMaxQueuedLines + 5; ++i) manager.TryToAddMeasurement(EngineOnly("bulk"));
    EXPECT_EQ(engine::FileSyncsOnWorldThread(), syncs);
    EXPECT_EQ(manager.BatchedEventsCount(), AnalyticsManager::kMaxQueuedLines);
    EXPECT_EQ(Logs().CountContaining("measurements are dropped until the next flush"), 1);
    EXPECT_EQ(DiskLines().size(), static_cast<size_t>(AnalyticsManager::kMaxQueuedLines));

    // The queue is far over twenty, so a single frame is enough to send it all.
    StepFrames(1);
    EXPECT_EQ(EngineCount("bulk"), AnalyticsManager::kMaxQueuedLines);
    // The flush has emptied the queue, so lines are accepted again.
    manager.TryToAddMeasurement(EngineOnly("after"));
    EXPECT_EQ(manager.BatchedEventsCount(), 1);
    EXPECT_EQ(engine::FileSyncsOnWorldThread(), syncs);
}

WORLD_TEST_F(AnalyticsPipeline, AFlushReadsAtMostAThousandLinesOfAnOlderFile) {
    AnalyticsManager& manager = Boot();
    const std::string line = Utility::Base64Encode(
        R"({"Name":"old_run","Fields":{},"AnalyticsEventHandlers":[{"$type":"EngineAnalyticsEventHandler"}]})");
    // Five lines more than one flush reads. The surplus is dropped and the file emptied, so those
    // five do not turn up in a later flush.
    WriteBatchFile(std::vector<std::string>(AnalyticsManager::kMaxQueuedLines + 5, line));
    manager.SendCollectedMeasurements();
    EXPECT_EQ(EngineCount("old_run"), AnalyticsManager::kMaxQueuedLines);
    EXPECT_EQ(Logs().CountContaining("held more than a flush reads; 5 lines dropped"), 1);
    EXPECT_TRUE(DiskLines().empty());
}

// A write of the batch file that fails on the writer keeps its lines readable, is reported once per
// reason in a later frame (retries of the same failure included), and the next write that works
// takes every waiting line to disk.
WORLD_TEST_F(AnalyticsPipeline, AFailedWriteKeepsItsLinesReportsOnceAndLosesNothing) {
    AnalyticsManager& manager = Boot();
    manager.SetHostedAnalyticsReady(true);
    manager.DeleteAnalytics();
    engine::DataFiles& files = *engine::DataFiles::Current();
    // Pending writes must finish before the file is removed, or a late one could put it back where
    // the link is to go.
    files.WaitForWrites();
    const std::filesystem::path path = DataDir() / AnalyticsManager::kBatchFileName;
    std::filesystem::remove(path);
    // In the file's place a link into a folder that does not exist: no writer can open it.
    std::filesystem::create_symlink(DataDir() / "missing-folder" / AnalyticsManager::kBatchFileName, path);
    // Counts the reports as the hosted service received them; the service was made ready above so
    // that they get there.
    const auto reports = [] {
        int count = 0;
        for (const auto& event : Services::LocalHostedAnalytics().Events()) count += event.name == "failure_analytics_add" ? 1 : 0;
        return count;
    };
    // Asks DataFiles rather than the disk, so it also sees lines whose write failed. The 8 is the
    // length of the searched text, which puts the start at the first letter of the name.
    const auto queuedNames = [&] {
        std::vector<std::string> names;
        for (const std::string& line : files.ReadLines(AnalyticsManager::kBatchFileName).value_or(std::vector<std::string>{})) {
            const std::string json = Utility::Base64Decode(line);
            const size_t start = json.find(R"("Name":")") + 8;
            names.push_back(json.substr(start, json.find('"', start) - start));
        }
        return names;
    };

    manager.TryToAddMeasurement(EngineOnly("first"));
    manager.TryToAddMeasurement(EngineOnly("second"));
    // False tells that a write failed. The report has to wait for a frame, so the check below sees
    // none yet.
    EXPECT_FALSE(files.WaitForWrites());
    EXPECT_EQ(reports(), 0) << "the failure is reported in a frame, never inside the call";
    StepFrames(2);
    EXPECT_EQ(reports(), 1);
    ASSERT_NE(Services::LocalHostedAnalytics().FindLastEvent("failure_analytics_add"), nullptr);
    EXPECT_EQ(queuedNames(), (std::vector<std::string>{"first", "second"})) << "the lines stay readable";

    // Each new line retries the write; frames that pass while the retry is on its way report nothing new.
    for (const char* name : {"third", "fourth", "fifth"}) {
        // The first frame may pass while the retry is still running. After the wait its failure is
        // certain to have happened, and the second frame is where a repeated report would show.
        manager.TryToAddMeasurement(EngineOnly(name));
        StepFrames(1);
        files.WaitForWrites();
        StepFrames(1);
    }
    EXPECT_EQ(reports(), 1) << "once per reason";
    // The count includes lines that have not reached the disk, and at five it is too low to start
    // a flush.
    EXPECT_EQ(manager.BatchedEventsCount(), 5);
    EXPECT_EQ(Logs().CountContaining("Data file not written"), 1);

    // The link goes: the next line takes every waiting line to disk, in order.
    std::filesystem::remove(path);
    manager.TryToAddMeasurement(EngineOnly("sixth"));
    const std::vector<std::string> disk = DiskLines();
    ASSERT_EQ(disk.size(), 6u);
    const char* names[] = {"first", "second", "third", "fourth", "fifth", "sixth"};
    for (size_t i = 0; i < disk.size(); ++i) {
        EXPECT_NE(disk[i].find(std::string(R"("Name":")") + names[i] + "\""), std::string::npos) << disk[i];
    }
    StepFrames(2);
    // The write that works brings no further report.
    EXPECT_EQ(reports(), 1);
    // Exactly one event per name shows that the repeated writes did not store any line twice.
    manager.SendCollectedMeasurements();
    for (const char* name : names) EXPECT_EQ(EngineCount(name), 1) << name;
}

// Texts are written as the JSON writer writes them; a text that is not UTF-8 is refused with the
// writer's own error and nothing is queued.
WORLD_TEST_F(AnalyticsPipeline, TextsAreWrittenAsTheJsonWriterWritesThem) {
    AnalyticsManager& manager = Boot();
    manager.DeleteAnalytics();
    // Covers characters that JSON has to escape, control characters, and UTF-8 characters of two,
    // three and four bytes.
    const std::string texts[] = {
        "quote\"back\\slash/",
        "tab\tnew\nline\rfeed\f\bbell\x07\x1f\x7f",
        "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
    };
    for (const std::string& text : texts) {
        // The same text serves as name, key and value. The name is kept as given, while the key
        // and the value are cleaned.
        SingleMeasurement measurement = EngineOnly(text);
        measurement.AddParameter(text, text);
        manager.TryToAddMeasurement(measurement);
    }
    const std::vector<std::string> lines = DiskLines();
    ASSERT_EQ(lines.size(), std::size(texts));
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string key = SingleMeasurement::Clean(texts[i]);
        // The expected line is put together from the library's own dump of each text, so the
        // written line must match it byte for byte, escapes included.
        const std::string expected = R"({"Name":)" + nlohmann::json(texts[i]).dump() + R"(,"Fields":{)" +
                                     nlohmann::json(key).dump() + ":" + nlohmann::json("\"" + key + "\"").dump() +
                                     R"(},"AnalyticsEventHandlers":[{"$type":"EngineAnalyticsEventHandler"}]})";
        EXPECT_EQ(lines[i], expected) << i;
    }

    // None of these is valid UTF-8; the first, for example, is a continuation byte with no lead
    // byte before it. The "ok" in front shows that a good beginning does not save the text.
    const std::string broken[] = {"\x80", "\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82", "\xF8\x88\x80\x80\x80"};
    for (const std::string& bytes : broken) {
        SingleMeasurement measurement = EngineOnly("fine");
        measurement.AddParameter("text", "ok" + bytes);
        manager.TryToAddMeasurement(measurement);
        ASSERT_FALSE(platform::services::CrashReporter::Reports().empty());
        EXPECT_EQ(platform::services::CrashReporter::Reports().back().Name, "failure_analytics_add");
        EXPECT_NE(platform::services::CrashReporter::Reports().back().Message.find("UTF-8"), std::string::npos);
    }
    // The refused measurements leave no trace in the count or the file; the three good ones are
    // still there.
    EXPECT_EQ(manager.BatchedEventsCount(), static_cast<int32_t>(std::size(texts)));
    EXPECT_EQ(DiskLines().size(), std::size(texts));
}

// Every flush sends a measurement as the batch file gives it back (integers 64-bit, floats the
// double of their text, a repeated key once), whether it comes from an earlier run's file, from the
// file a run left when it ended unflushed, or from what the run queued since its last flush.
WORLD_TEST_F(AnalyticsPipeline, EveryFlushSendsWhatTheFileGivesBackAcrossARestart) {
    using platform::services::AnalyticsParameter;
    using platform::services::EngineAnalyticsData;
    using platform::services::EngineAnalyticsValue;
    // Holds one field of each kind the file must carry. The last three are put straight into
    // Fields, because AddParameter would turn away the 64-bit integer and the second "count". The
    // null sink shows that an empty entry does not keep the measurement from being sent.
    const auto make = [](const std::string& name) {
        SingleMeasurement measurement = Both(name);
        measurement.AddParameter("count", 7);
        measurement.AddParameter("kills", int16_t{-3});
        measurement.AddParameter("ratio", 0.1f);
        measurement.AddParameter("odd", std::numeric_limits<float>::quiet_NaN());
        measurement.AddParameter("weapon", "Vanguard AR, 3");
        measurement.AddParameter("paused", true);
        measurement.Fields.emplace_back("wide", int64_t{1} << 40);
        measurement.Fields.emplace_back("precise", 0.1);
        measurement.Fields.emplace_back("count", 9);
        measurement.AnalyticsEventHandlers.push_back(nullptr);
        return measurement;
    };
    // One known sink beside the unknown one. The whole line is skipped, so the engine does not get
    // this event either.
    const auto foreign = [] {
        SingleMeasurement measurement("foreign", std::make_shared<EngineAnalyticsEventHandler>());
        measurement.AnalyticsEventHandlers.push_back(std::make_shared<ForeignSink>());
        return measurement;
    };
    // Returns what both services received last under the name. A missing event gives empty data,
    // so the comparison fails instead of reading through a null pointer.
    const auto sent = [](const std::string& name) {
        const auto* engineEvent = Services::LocalEngineAnalytics().FindLastEvent(name);
        const auto* hostedEvent = Services::LocalHostedAnalytics().FindLastEvent(name);
        EXPECT_NE(engineEvent, nullptr) << name;
        EXPECT_NE(hostedEvent, nullptr) << name;
        return std::pair{engineEvent ? engineEvent->data : EngineAnalyticsData{},
                         hostedEvent ? hostedEvent->parameters : std::vector<AnalyticsParameter>{}};
    };
    // The repeated "count" keeps its first place but takes the later value 9. The float 0.1 is
    // written as the text 0.1 and comes back as exactly that double, and the NaN arrives as the
    // text "NaN".
    const EngineAnalyticsData expected{
        {"count", EngineAnalyticsValue(int64_t{9})},    {"kills", EngineAnalyticsValue(int64_t{-3})},
        {"ratio", EngineAnalyticsValue(0.1)},           {"odd", EngineAnalyticsValue(std::string("NaN"))},
        {"weapon", EngineAnalyticsValue(std::string("\"Vanguard_AR_3\""))},
        {"paused", EngineAnalyticsValue(true)},         {"wide", EngineAnalyticsValue(int64_t{1} << 40)},
        {"precise", EngineAnalyticsValue(0.1)},
    };
    const std::string unreadable = R"(1 unreadable lines of appInfo.dat skipped; the first: an unknown "$type" "Test.ForeignSink")";

    AnalyticsManager& manager = Boot();
    manager.SetHostedAnalyticsReady(true);
    // Written before anything is queued, so the new lines join those of the earlier run and one
    // flush sends both.
    WriteBatchFile({Utility::Base64Encode(
        R"({"Name":"older_run","Fields":{"n":1},"AnalyticsEventHandlers":[{"$type":"EngineAnalyticsEventHandler"}]})")});
    manager.TryToAddMeasurement(make("first_flush"));
    manager.TryToAddMeasurement(foreign());
    manager.SendCollectedMeasurements();
    EXPECT_EQ(EngineCount("older_run"), 1);
    EXPECT_EQ(Logs().CountContaining(unreadable), 1);
    const auto first = sent("first_flush");
    EXPECT_EQ(first.first, expected);
    // The hosted list has no "paused", since truth values are not sent there. "wide" arrives as 0
    // while the engine gets the full number; the low 32 bits of 1 << 40 are all zero.
    EXPECT_EQ(first.second, (std::vector<AnalyticsParameter>{{"count", int64_t{9}}, {"kills", int64_t{-3}}, {"ratio", 0.1},
                                                             {"odd", std::string("NaN")}, {"weapon", std::string("\"Vanguard_AR_3\"")},
                                                             {"wide", int64_t{0}}, {"precise", 0.1}}));

    // Two flushes later, storage kept from the shapes before.
    for (const char* name : {"later_flush", "last_flush"}) {
        // An unreadable line and one without fields go ahead of the full one. The result must
        // still equal that of the first flush, with nothing carried over from its neighbours.
        manager.TryToAddMeasurement(foreign());
        manager.TryToAddMeasurement(EngineOnly("short"));
        manager.TryToAddMeasurement(make(name));
        EXPECT_EQ(DiskLines().size(), 3u);
        manager.SendCollectedMeasurements();
        EXPECT_EQ(sent(name), first) << name;
        EXPECT_TRUE(DiskLines().empty());
    }
    // One message for each of the three flushes; unlike a repeated build failure, the same reason
    // is logged again.
    EXPECT_EQ(Logs().CountContaining(unreadable), 3);
    EXPECT_EQ(EngineCount("foreign"), 0);

    // Queued and never flushed: the file keeps it, and the next run's first flush sends it first.
    manager.TryToAddMeasurement(make("before_restart"));
    manager.TryToAddMeasurement(EngineOnly("before_restart_too"));
    // Reading the disk also waits for the writes, so both lines are certainly stored when the
    // world ends.
    const std::vector<std::string> written = DiskLines();
    ASSERT_EQ(written.size(), 2u);
    RestartWorld();
    // The manager is fetched anew, since the earlier reference belongs to the world that ended.
    // The file must come through this start unchanged.
    AnalyticsManager& next = Boot();
    next.SetHostedAnalyticsReady(true);
    EXPECT_EQ(DiskLines(), written);
    next.TryToAddMeasurement(EngineOnly("next_run"));
    next.SendCollectedMeasurements();
    std::vector<std::string> order;
    for (const auto& event : Services::LocalEngineAnalytics().Events()) {
        // rfind with position 0 tests for a prefix, which picks up both names that begin with
        // "before_restart".
        if (event.name.rfind("before_restart", 0) == 0 || event.name == "next_run") order.push_back(event.name);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"before_restart", "before_restart_too", "next_run"}));
    // The parameters equal those of the very first flush, so being sent by another run changes
    // nothing in them.
    EXPECT_EQ(sent("before_restart"), first);
    EXPECT_TRUE(DiskLines().empty());
}
