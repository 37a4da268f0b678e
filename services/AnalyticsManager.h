#pragma once
// The analytics manager: a persistent manager of the loading scene. It turns bus messages into
// measurements and queues them in the batch file "appInfo.dat" of the data folder; a flush sends
// what waits there 10 s after start, then every 40 s, or on the frame after 20 were queued. A few
// measurements are sent at once. The file is written by the data folder's writer thread only, so
// queueing never waits on the disk; what waits is bounded (kMaxQueuedLines, kMaxQueuedBytes).
//
// The first flush of a run reads the file, which may hold lines of an earlier run. From then on
// the file holds only what this run queued since the last flush, so that is also kept in memory,
// as the file would give it back, and later flushes send it without reading and parsing the file;
// the file stays the copy that outlives a crash. Queueing and flushing reuse their storage.
#include "core/SingletonComponent.h"
#include "platform/realtime/RepeatedErrorFilter.h"
#include "services/SingleMeasurement.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class EventEarnVirtualCurrency;
class EventGameFinish;
class EventHUDChange;
class EventMatchMakingComplete;
class EventPlayerJoinRoom;
class EventPlayerKilled;
class EventPlayerLevelUp;
class EventPlayerLogin;
class EventPlayerSignUp;
class EventPlayerSpawn;
class EventSpendVirtualCurrency;
class EventTutorialBegin;
class EventTutorialComplete;
class EventUnlockAchievement;

namespace Ruvelle::Analytics {

class AnalyticsManager : public SingletonComponent<AnalyticsManager> {
public:
    static constexpr const char* kBatchFileName = "appInfo.dat";
    static constexpr int32_t kMaxQueuedLines = 1000;
    static constexpr size_t kMaxQueuedBytes = 1024 * 1024;
    static constexpr size_t kMaxLineBytes = 64 * 1024;
    // Failure texts are cut to this many UTF-16 units.
    static constexpr size_t kMaxFailureTextUnits = 99;

    AnalyticsManager();
    ~AnalyticsManager() override;

    bool IsHostedAnalyticsInitialized() const { return m_isHostedAnalyticsInitialized; }
    // Stores the flag; when ready, also tells the hosted service the application's version.
    void SetHostedAnalyticsReady(bool isReady);

    // Queues the measurement as one line of the batch file and counts it; a failure is reported
    // as "failure_analytics_add" and nothing is counted.
    void TryToAddMeasurement(const SingleMeasurement& measurement);
    // Sends at once, bypassing the file.
    void SendSingleMeasurement(const SingleMeasurement& measurement);
    // The flush: empties the batch file and sends what it held (read from the file by the run's
    // first flush, kept in memory after that). A line that cannot be read is skipped and the
    // others go.
    void SendCollectedMeasurements();
    void SendBatchedMeasurement(const BatchedMeasurement& batch);
    // Counter 0 and the file emptied (when there is one).
    void DeleteAnalytics();
    // A bus handler failed while building `eventName`.
    void BatchAnalyticsFailure(const std::string& eventName, const std::exception& exception);

    int32_t BatchedEventsCount() const { return _batchedEventsCount; }
    float SendAnalyticsTimer() const { return _sendAnalyticsTimer; }

    // The first `maxUnits` UTF-16 units of the text, never ending inside a character.
    static std::string CutToUtf16Units(std::string_view text, size_t maxUnits);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void OnPlayerLevelUp(EventPlayerLevelUp& message);
    void OnPlayerJoinRoom(EventPlayerJoinRoom& message);
    void OnGameFinish(EventGameFinish& message);
    void OnPlayerKilled(EventPlayerKilled& message);
    void OnPlayerSpawn(EventPlayerSpawn& message);
    void OnPlayerSignUp(EventPlayerSignUp& message);
    void OnPlayerLogin(EventPlayerLogin& message);
    void OnTutorialBegin(EventTutorialBegin& message);
    void OnTutorialComplete(EventTutorialComplete& message);
    void OnHUDChange(EventHUDChange& message);
    void OnEarnVirtualCurrency(EventEarnVirtualCurrency& message);
    void OnSpendVirtualCurrency(EventSpendVirtualCurrency& message);
    void OnUnlockAchievement(EventUnlockAchievement& message);
    void OnMatchMakingComplete(EventMatchMakingComplete& message);

    // Runs `build` (which queues its measurement); an exception goes to BatchAnalyticsFailure.
    template <class Build>
    void Measure(const std::string& baseName, Build&& build);
    // For builds that come many times a match (kills, spawns): a measurement named mode + "_" +
    // name with one hosted sink and no fields, kept with its storage. Each nesting of Measure has
    // its own.
    SingleMeasurement& KeptMeasurement(std::string_view mode, std::string_view name);
    void ReportAddFailure(const std::string& message);
    void ReportBatchSendFailure(const std::string& message);
    // Sends the measurement; a failure is reported as "failure_analytics_batch_send".
    void SendFromBatch(const SingleMeasurement& measurement);
    // The flush of the file as it is on disk (the first of a run).
    void SendFileMeasurements();
    // The flush of what this run queued, from memory.
    void SendQueuedMeasurements();
    // Reports a failed write of the batch file on the writer, once per reason.
    void CheckWriteFailure();

    float _sendAnalyticsInterval = 40.0f;
    float _sendAnalyticsTimer = 10.0f;
    int32_t _maxBatchedEventsBeforeSending = 20;
    int32_t _batchedEventsCount = 0;
    bool m_isHostedAnalyticsInitialized = false;

    // What waits in the file from this run since the last flush.
    int32_t m_queuedLines = 0;
    size_t m_queuedBytes = 0;
    bool m_dropping = false;  // a run of measurements over the bounds is being dropped
    std::string m_lastWriteFailure;

    // A queued measurement as the file gives it back, or why the file's line would be unreadable.
    struct Queued {
        SingleMeasurement measurement{std::string(), std::vector<SingleMeasurement::Handler>()};
        std::string problem;
    };
    // The file holds only this run's lines since the last flush: it was read, emptied or missing.
    bool m_fileTakenIn = false;
    // The first m_queuedLines entries wait (once the file is taken in); the rest are kept storage.
    std::vector<Queued> m_queued;
    std::vector<Queued> m_sending;  // the entries a flush is sending
    std::vector<std::pair<std::string, SingleMeasurement::Value>> m_spareFields;
    std::string m_json;
    std::string m_line;
    std::vector<std::unique_ptr<SingleMeasurement>> m_kept;  // by nesting of Measure
    size_t m_measureDepth = 0;
    realtime::RepeatedErrorFilter m_failureLog;  // handler failures, logged once per reason
};

}  // namespace Ruvelle::Analytics
