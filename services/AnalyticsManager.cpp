/*
 * Turns bus events into analytics measurements, stores them as lines of a batch file and passes
 * them on in flushes. The bus handlers build inside Measure, which hands an exception to
 * BatchAnalyticsFailure, and queue through TryToAddMeasurement, where a measurement is encoded,
 * checked against the bounds, appended and, once the file has been taken in, mirrored in memory.
 * Update starts the flushes and picks up failed writes. The counters, the file and m_queued
 * describe the same lines, so DeleteAnalytics resets the counters together with the file, and a
 * flush calls it before it sends anything.
 */
#include "services/AnalyticsManager.h"

#include "backend/BackendLocalLayer.h"
#include "backend/CatalogWeaponData.h"
#include "backend/PlayerWeaponData.h"
#include "combat/LocalInventoryManager.h"
#include "core/EventManager.h"
#include "core/GameEnums.h"
#include "core/events/EventEarnVirtualCurrency.h"
#include "core/events/EventGameFinish.h"
#include "core/events/EventHUDChange.h"
#include "core/events/EventMatchMakingComplete.h"
#include "core/events/EventPlayerJoinRoom.h"
#include "core/events/EventPlayerLevelUp.h"
#include "core/events/EventPlayerLogin.h"
#include "core/events/EventPlayerSignUp.h"
#include "core/events/EventPlayerSpawn.h"
#include "core/events/EventSpendVirtualCurrency.h"
#include "core/events/EventTutorialBegin.h"
#include "core/events/EventTutorialComplete.h"
#include "core/events/EventUnlockAchievement.h"
#include "match/EventPlayerKilled.h"
#include "match/GameModeBase.h"
#include "match/InGameController.h"
#include "menu/LevelSystem.h"
#include "network/GameNetworkManager.h"
#include "platform/engine/DataFiles.h"
#include "platform/engine/Device.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/Utf8.h"
#include "platform/engine/World.h"
#include "platform/services/CrashReporter.h"
#include "platform/services/Services.h"
#include "services/AnalyticsEventName.h"
#include "services/AnalyticsMeasurementLine.h"
#include "services/HostedAnalyticsEventHandler.h"

#include <stdexcept>

namespace Ruvelle::Analytics {
namespace {

// C++ exceptions carry no stack trace; the reports keep the field for the services.
const std::string kNoStackTrace;

// Each call allocates a new hosted sink, so no two results share one. Handlers that run often in a
// match use KeptMeasurement instead, which pays for the allocation once per nesting level.
SingleMeasurement Hosted(std::string name) {
    return SingleMeasurement(std::move(name), std::make_shared<HostedAnalyticsEventHandler>());
}

// Throws when no mode is running rather than returning an empty name. Inside a build Measure
// catches this, so a failure measurement is queued instead of one whose name starts with a bare
// "_".
const std::string& ModeName() {
    const GameModeBase* mode = InGameController::Instance()->CurrentGameMode();
    if (mode == nullptr) throw std::runtime_error("no running game mode");
    return mode->GameModeName;
}

int32_t MapIndex() { return engine::World::Get().Scenes().ActiveSceneIndex(); }

int32_t LocalPlayerId() { return GameNetworkManager::Instance().LocalPlayerID(); }

std::string WeaponName(uint8_t weaponId) {
    return PlayerService::Data::CatalogWeaponData::GetCatalogWeaponData(weaponId)->DisplayName;
}

}  // namespace

AnalyticsManager::AnalyticsManager() = default;
AnalyticsManager::~AnalyticsManager() = default;

void AnalyticsManager::Awake() { InitSingleton(this, true); }

// Passing false changes nothing but the flag; passing true a second time sets the version property
// again.
void AnalyticsManager::SetHostedAnalyticsReady(bool isReady) {
    m_isHostedAnalyticsInitialized = isReady;
    if (isReady)
        platform::services::Services::HostedAnalytics().SetUserProperty("version", engine::Device::Current()->appVersion);
}

// The bus is given a plain pointer to this manager, so a handler added here needs its counterpart
// in OnDisable; without it the bus would keep calling a manager that is disabled or gone.
void AnalyticsManager::OnEnable() {
    EventManager::RegisterHandler<EventPlayerLevelUp, &AnalyticsManager::OnPlayerLevelUp>(this);
    EventManager::RegisterHandler<EventPlayerJoinRoom, &AnalyticsManager::OnPlayerJoinRoom>(this);
    EventManager::RegisterHandler<EventGameFinish, &AnalyticsManager::OnGameFinish>(this);
    EventManager::RegisterHandler<EventPlayerKilled, &AnalyticsManager::OnPlayerKilled>(this);
    EventManager::RegisterHandler<EventPlayerSpawn, &AnalyticsManager::OnPlayerSpawn>(this);
    EventManager::RegisterHandler<EventPlayerSignUp, &AnalyticsManager::OnPlayerSignUp>(this);
    EventManager::RegisterHandler<EventPlayerLogin, &AnalyticsManager::OnPlayerLogin>(this);
    EventManager::RegisterHandler<EventTutorialBegin, &AnalyticsManager::OnTutorialBegin>(this);
    EventManager::RegisterHandler<EventTutorialComplete, &AnalyticsManager::OnTutorialComplete>(this);
    EventManager::RegisterHandler<EventHUDChange, &AnalyticsManager::OnHUDChange>(this);
    EventManager::RegisterHandler<EventEarnVirtualCurrency, &AnalyticsManager::OnEarnVirtualCurrency>(this);
    EventManager::RegisterHandler<EventSpendVirtualCurrency, &AnalyticsManager::OnSpendVirtualCurrency>(this);
    EventManager::RegisterHandler<EventUnlockAchievement, &AnalyticsManager::OnUnlockAchievement>(this);
    EventManager::RegisterHandler<EventMatchMakingComplete, &AnalyticsManager::OnMatchMakingComplete>(this);
}

// Mirrors OnEnable pair by pair: a removal has to name the same event and the same method as the
// registration it undoes.
void AnalyticsManager::OnDisable() {
    EventManager::UnregisterHandler<EventPlayerLevelUp>(this, &AnalyticsManager::OnPlayerLevelUp);
    EventManager::UnregisterHandler<EventPlayerJoinRoom>(this, &AnalyticsManager::OnPlayerJoinRoom);
    EventManager::UnregisterHandler<EventGameFinish>(this, &AnalyticsManager::OnGameFinish);
    EventManager::UnregisterHandler<EventPlayerKilled>(this, &AnalyticsManager::OnPlayerKilled);
    EventManager::UnregisterHandler<EventPlayerSpawn>(this, &AnalyticsManager::OnPlayerSpawn);
    EventManager::UnregisterHandler<EventPlayerSignUp>(this, &AnalyticsManager::OnPlayerSignUp);
    EventManager::UnregisterHandler<EventPlayerLogin>(this, &AnalyticsManager::OnPlayerLogin);
    EventManager::UnregisterHandler<EventTutorialBegin>(this, &AnalyticsManager::OnTutorialBegin);
    EventManager::UnregisterHandler<EventTutorialComplete>(this, &AnalyticsManager::OnTutorialComplete);
    EventManager::UnregisterHandler<EventHUDChange>(this, &AnalyticsManager::OnHUDChange);
    EventManager::UnregisterHandler<EventEarnVirtualCurrency>(this, &AnalyticsManager::OnEarnVirtualCurrency);
    EventManager::UnregisterHandler<EventSpendVirtualCurrency>(this, &AnalyticsManager::OnSpendVirtualCurrency);
    EventManager::UnregisterHandler<EventUnlockAchievement>(this, &AnalyticsManager::OnUnlockAchievement);
    EventManager::UnregisterHandler<EventMatchMakingComplete>(this, &AnalyticsManager::OnMatchMakingComplete);
}

void AnalyticsManager::Update() {
    // Stands before the timer guard, so failed writes are noticed on each frame, whatever the
    // state of the timer.
    CheckWriteFailure();
    if (_sendAnalyticsTimer <= 0.0f) return;
    _sendAnalyticsTimer -= engine::Time::deltaTime();
    if (_sendAnalyticsTimer <= 0.0f || _batchedEventsCount >= _maxBatchedEventsBeforeSending) {
        // Reset before sending: if a send threw, the timer would otherwise stay at or below zero
        // and the guard above would end all later flushes. A flush triggered by the count restarts
        // the interval too, so one that comes 5 s into the 40 s moves the next timed flush to 40 s
        // after it, not 35 s.
        _sendAnalyticsTimer = _sendAnalyticsInterval;
        SendCollectedMeasurements();
    }
}

// --- the pipeline -------------------------------------------------------------------------------

std::string AnalyticsManager::CutToUtf16Units(std::string_view text, size_t maxUnits) {
    // Counts UTF-16 units while walking over UTF-8 bytes, and stops before the character that
    // would pass the limit. With maxUnits 2, the letter "a" followed by an emoji gives "a": the
    // letter takes 1 unit, the emoji needs 2, and 1 + 2 is over 2.
    size_t units = 0;
    size_t at = 0;
    while (at < text.size()) {
        const engine::Utf8::Sequence sequence = engine::Utf8::Decode(text, at);
        // Code points above 0xFFFF need a surrogate pair in UTF-16, hence 2 units. An invalid
        // sequence counts as one unit and its bytes are kept unchanged.
        const size_t width = sequence.IsValid() && sequence.codePoint > 0xFFFF ? 2 : 1;
        if (units + width > maxUnits) break;
        units += width;
        at += sequence.length;
    }
    return std::string(text.substr(0, at));
}

// Encoding, the line limit, the queue bounds and the append can each end the attempt. The counters
// and the memory copy are touched after the append was accepted, so a refused measurement leaves
// them as they were.
void AnalyticsManager::TryToAddMeasurement(const SingleMeasurement& measurement) {
    try {
        // Throws for a name, key or text value that is not UTF-8. The JSON and the line are built
        // in members so that their capacity serves the next measurement.
        AnalyticsMeasurementLine::EncodeInto(measurement, m_json, m_line);
    } catch (const std::exception& error) {
        ReportAddFailure(error.what());
        return;
    }
    const std::string& line = m_line;
    // The limit applies to the Base64 text, which is a third longer than the JSON: 49152 bytes of
    // JSON become exactly 65536 characters and pass, one byte more gives 65540 and is refused.
    if (line.size() > kMaxLineBytes) {
        engine::LogError("Analytics: the measurement " + measurement.Name + " is over " +
                         std::to_string(kMaxLineBytes) + " bytes as a line; not queued");
        return;
    }
    // The added 1 accounts for the line break. With 999 lines waiting one more fits, with 1000
    // none does. Until the first flush the counters cover this run's lines alone, not those that
    // an earlier run left in the file.
    if (m_queuedLines >= kMaxQueuedLines || m_queuedBytes + line.size() + 1 > kMaxQueuedBytes) {
        // Logs the first refusal of a row. The flag stays set until a measurement is accepted or
        // the queue is emptied, so a full queue does not write a log line for each event.
        if (!m_dropping) {
            engine::LogError("Analytics: " + std::string(kBatchFileName) + " holds as much as may wait (" +
                             std::to_string(kMaxQueuedLines) + " lines, " + std::to_string(kMaxQueuedBytes) +
                             " bytes); measurements are dropped until the next flush");
        }
        m_dropping = true;
        return;
    }
    // A true result means that the line was accepted, not that it is on disk; an error of the
    // write itself surfaces later through CheckWriteFailure.
    if (!engine::DataFiles::Current()->AppendLine(kBatchFileName, line)) {
        ReportAddFailure("Cannot append to " + std::string(kBatchFileName));
        return;
    }
    // Before the file is taken in there is nothing to mirror, because the first flush reads this
    // run's lines from the file along with the older ones.
    if (m_fileTakenIn) {
        const auto index = static_cast<size_t>(m_queuedLines);
        // The new line's index is the number of lines already waiting. The vector grows when no
        // entry left over from an earlier flush is there to be overwritten.
        if (index == m_queued.size()) m_queued.emplace_back();
        Queued& queued = m_queued[index];
        // A reused entry may carry the problem of its last use, and ReadBack writes a reason only
        // when it fails. Without the clear a good measurement would be skipped as unreadable.
        queued.problem.clear();
        AnalyticsMeasurementLine::ReadBack(measurement, queued.measurement, m_spareFields, &queued.problem);
    }
    m_dropping = false;
    ++m_queuedLines;
    m_queuedBytes += line.size() + 1;
    ++_batchedEventsCount;
}

// An exception from a sink passes through to the caller; the flushes therefore go through
// SendFromBatch.
void AnalyticsManager::SendSingleMeasurement(const SingleMeasurement& measurement) { measurement.Send(); }

// Keeps a failure to its own measurement: it is reported, the flush goes on with the next one, and
// the failed measurement is not queued again.
void AnalyticsManager::SendFromBatch(const SingleMeasurement& measurement) {
    try {
        SendSingleMeasurement(measurement);
    } catch (const std::exception& error) {
        ReportBatchSendFailure(error.what());
    }
}

void AnalyticsManager::SendBatchedMeasurement(const BatchedMeasurement& batch) {
    for (const SingleMeasurement& measurement : batch.Measurements) SendFromBatch(measurement);
}

// Setting m_queuedLines to 0 is enough to empty the memory queue, since entries from that index on
// count as spare storage. An emptied or absent file holds nothing unknown, so m_fileTakenIn
// becomes true and the following flushes work from memory.
void AnalyticsManager::DeleteAnalytics() {
    _batchedEventsCount = 0;
    m_queuedLines = 0;
    m_queuedBytes = 0;
    m_dropping = false;
    m_fileTakenIn = true;
    engine::DataFiles& files = *engine::DataFiles::Current();
    if (files.Exists(kBatchFileName)) files.Truncate(kBatchFileName);
}

void AnalyticsManager::SendCollectedMeasurements() {
    if (m_fileTakenIn) {
        SendQueuedMeasurements();
    } else {
        SendFileMeasurements();
    }
}

void AnalyticsManager::SendQueuedMeasurements() {
    if (!engine::DataFiles::Current()->Exists(kBatchFileName)) {
        // What waited went with the file.
        m_queuedLines = 0;
        m_queuedBytes = 0;
        m_dropping = false;
        return;
    }
    // Taken before DeleteAnalytics sets it to 0. The vector can be longer than this: with 5 lines
    // waiting in 12 entries, the last 7 are leftovers of earlier flushes and must not be sent
    // again.
    const auto count = static_cast<size_t>(m_queuedLines);
    // Sending may queue again: that goes to the other storage.
    std::vector<Queued> sending = std::exchange(m_queued, std::move(m_sending));
    // Has to come before the sends. Run after them, it would wipe out whatever was queued while
    // they were going on.
    DeleteAnalytics();
    int32_t skipped = 0;
    const std::string* firstReason = nullptr;
    for (size_t i = 0; i < count; ++i) {
        if (sending[i].problem.empty()) continue;
        // Points into an entry of sending, which stays unchanged until the log line below has used
        // the text.
        if (skipped++ == 0) firstReason = &sending[i].problem;
    }
    if (skipped > 0) {
        engine::LogError("Analytics: " + std::to_string(skipped) + " unreadable lines of " + kBatchFileName +
                         " skipped; the first: " + *firstReason);
    }
    for (size_t i = 0; i < count; ++i) {
        // An entry with a problem can still hold the name and fields of its previous use, because
        // ReadBack gives up before it copies them, so sending it would repeat an old measurement.
        if (sending[i].problem.empty()) SendFromBatch(sending[i].measurement);
    }
    // Gives the storage back for the next flush. The two vectors thus alternate between filling
    // and sending, and their strings and fields keep their capacity.
    m_sending = std::move(sending);
}

void AnalyticsManager::SendFileMeasurements() {
    engine::DataFiles& files = *engine::DataFiles::Current();
    if (!files.Exists(kBatchFileName)) {
        m_fileTakenIn = true;  // no line of an earlier run
        return;
    }
    // The whole file is loaded and decoded before anything is sent, which allows the file to be
    // emptied between reading and sending.
    const auto lines = files.ReadLines(kBatchFileName);
    if (!lines) {
        // What the unreadable file held is given up. If it were left alone, m_fileTakenIn would
        // stay false and each later flush would try the same file again.
        DeleteAnalytics();
        ReportBatchSendFailure("Cannot read " + std::string(kBatchFileName));
        return;
    }
    BatchedMeasurement batch;
    int32_t skipped = 0;
    std::string firstReason;
    std::string base64Failure;
    size_t bytes = 0;
    size_t read = 0;
    for (; read < lines->size(); ++read) {
        const std::string& line = (*lines)[read];
        // The queue bounds are applied again because the file can hold two runs: 900 lines left by
        // an earlier one and 200 of this one make 1100, of which the first 1000 are read and 100
        // are dropped.
        if (static_cast<int32_t>(read) >= kMaxQueuedLines || bytes + line.size() + 1 > kMaxQueuedBytes) break;
        bytes += line.size() + 1;
        AnalyticsMeasurementLine::Problem problem = AnalyticsMeasurementLine::Problem::None;
        std::string reason;
        std::optional<SingleMeasurement> measurement;
        // Tested before decoding, so an overlong line costs no Base64 or JSON work. Its problem
        // stays None: it counts as skipped but does not lead to the Base64 report below.
        if (line.size() > kMaxLineBytes) {
            reason = "a line over " + std::to_string(kMaxLineBytes) + " bytes";
        } else {
            measurement = AnalyticsMeasurementLine::Decode(line, &problem, &reason);
        }
        if (measurement) {
            batch.Measurements.push_back(std::move(*measurement));
            continue;
        }
        if (skipped++ == 0) firstReason = reason;
        if (problem == AnalyticsMeasurementLine::Problem::NotBase64 && base64Failure.empty()) base64Failure = reason;
    }
    // Also empties the file of lines that were skipped or left unread, so they do not come up
    // again. As in the flush from memory, this precedes the reports and sends, which may queue new
    // lines.
    DeleteAnalytics();
    if (read < lines->size()) {
        engine::LogError("Analytics: " + std::string(kBatchFileName) + " held more than a flush reads; " +
                         std::to_string(lines->size() - read) + " lines dropped");
    }
    if (skipped > 0) {
        engine::LogError("Analytics: " + std::to_string(skipped) + " unreadable lines of " + kBatchFileName +
                         " skipped; the first: " + firstReason);
    }
    // Lines that are not Base64 are also reported to the services, once per flush and with the
    // first such reason; other unreadable lines end with the log entry above.
    if (!base64Failure.empty()) ReportBatchSendFailure(base64Failure);
    if (!batch.Measurements.empty()) SendBatchedMeasurement(batch);
}

// The report is sent at once instead of being queued: queueing is what has just failed, and a
// second failure there would lead straight back here.
void AnalyticsManager::ReportAddFailure(const std::string& message) {
    engine::LogError("Analytics: a measurement could not be queued: " + message);
    platform::services::CrashReporter::LogCustomException("failure_analytics_add", message, kNoStackTrace);
    SingleMeasurement failure = Hosted("failure_analytics_add");
    failure.AddParameter("exception", CutToUtf16Units(message + kNoStackTrace, kMaxFailureTextUnits));
    SendSingleMeasurement(failure);
}

void AnalyticsManager::ReportBatchSendFailure(const std::string& message) {
    engine::LogError("Analytics: sending the batch failed: " + message);
    platform::services::CrashReporter::LogCustomException("failure_analytics_batch_send", message, kNoStackTrace);
    SingleMeasurement failure = Hosted("failure_analytics_batch_send");
    failure.AddParameter("exception", message + kNoStackTrace);
    SendSingleMeasurement(failure);
}

// Appends are finished on another thread, so their errors are collected here on a later frame. A
// text equal to the last reported one is passed over; once a write has gone through, the
// remembered text is cleared and the same failure would be reported anew.
void AnalyticsManager::CheckWriteFailure() {
    const engine::DataFiles& files = *engine::DataFiles::Current();
    const std::string* failure = files.WriteFailure(kBatchFileName);
    if (failure == nullptr) {
        // A retry still on its way is no success: the same failure again is not news.
        if (!files.IsWritePending(kBatchFileName)) m_lastWriteFailure.clear();
        return;
    }
    if (*failure == m_lastWriteFailure) return;
    // Remembered before reporting, so that a report which throws is not tried again on each
    // following frame.
    m_lastWriteFailure = *failure;
    ReportAddFailure(*failure);
}

void AnalyticsManager::BatchAnalyticsFailure(const std::string& eventName, const std::exception& exception) {
    ++_batchedEventsCount;
    const std::string name = "failure_" + eventName;
    const std::string message = exception.what();
    // The filter holds back repeated log lines only. The crash report and the queued measurement
    // below are made for each failure.
    if (const auto line = m_failureLog.Filter(realtime::RepeatedErrorFilter::kLocal,
                                              "Analytics: building " + eventName + " failed: " + message)) {
        engine::LogError(*line);
    }
    platform::services::CrashReporter::LogCustomException(name, message, kNoStackTrace);
    SingleMeasurement failure = Hosted(name);
    // A handler can fail before the backend layer exists; the failure is then recorded without a
    // user id.
    if (const auto* local = PlayerService::Local::BackendLocalLayer::TryInstance()) failure.AddParameter("userID", local->Id);
    failure.AddParameter("exception", CutToUtf16Units(message + kNoStackTrace, kMaxFailureTextUnits));
    TryToAddMeasurement(failure);
}

// The definition sits in this source file although the header declares it, so a call from another
// source file would not link.
template <class Build>
void AnalyticsManager::Measure(const std::string& baseName, Build&& build) {
    // The depth tells KeptMeasurement which slot belongs to the running build. It counts builds
    // inside builds, which arise when a build sends a bus message whose handler measures something
    // itself.
    ++m_measureDepth;
    try {
        build();
    } catch (const std::exception& error) {
        // Taken back on this path as well. A depth left one too high would push later builds to
        // ever higher slots, and m_kept would grow with each failure.
        --m_measureDepth;
        BatchAnalyticsFailure(baseName, error);
        return;
    }
    --m_measureDepth;
}

SingleMeasurement& AnalyticsManager::KeptMeasurement(std::string_view mode, std::string_view name) {
    // Depths 0 and 1 share slot 0 and depth 2 gets slot 1, so a nested build does not overwrite
    // the measurement that the outer one is still filling.
    const size_t slot = m_measureDepth == 0 ? 0 : m_measureDepth - 1;
    while (m_kept.size() <= slot) m_kept.push_back(std::make_unique<SingleMeasurement>(Hosted(std::string())));
    // m_kept holds pointers, so when a nested build makes the vector grow, the reference held by
    // the outer build stays valid. The contents last only until the next call at the same depth,
    // which renames the measurement and clears its fields.
    SingleMeasurement& measurement = *m_kept[slot];
    measurement.Name.assign(mode);
    measurement.Name += '_';
    measurement.Name += name;
    measurement.Fields.clear();
    return measurement;
}

// --- the bus handlers ---------------------------------------------------------------------------

void AnalyticsManager::OnPlayerLevelUp(EventPlayerLevelUp& message) {
    // Read out first, so the build does not go back to the message after sending others over the
    // bus.
    const int32_t level = message.Level();
    Measure(AnalyticsEventName::EventLevelUp, [&] {
        // The two rewards go out as bus messages and are measured by OnEarnVirtualCurrency, ahead
        // of the level-up itself. An exception while they are prepared means that the level-up is
        // not queued and its failure is recorded instead.
        EventManager::Send(EventEarnVirtualCurrency::Create(ToString(CurrencyTypes::SoftCurrency),
                                                            LevelSystem::SoftCurrencyReward(level), 2));
        EventManager::Send(EventEarnVirtualCurrency::Create(ToString(CurrencyTypes::HardCurrency),
                                                            LevelSystem::HardCurrencyReward(level), 2));
        SingleMeasurement measurement = Hosted(AnalyticsEventName::EventLevelUp);
        measurement.AddParameter(AnalyticsEventName::ParameterLevel, level);
        TryToAddMeasurement(measurement);
    });
}

void AnalyticsManager::OnPlayerJoinRoom(EventPlayerJoinRoom& message) {
    const int32_t playerId = message.PlayerJoinData().PlayerId();
    Measure(AnalyticsEventName::EventLevelStart, [&] {
        // The event can concern any player in the room. Returning from the build queues nothing
        // and counts as success for Measure.
        if (playerId != LocalPlayerId()) return;
        SingleMeasurement measurement = Hosted(ModeName() + "_" + AnalyticsEventName::EventLevelStart);
        measurement.AddParameter(AnalyticsEventName::ParameterMapName, MapIndex());
        measurement.AddParameter(AnalyticsEventName::ParameterLevel, PlayerService::Local::BackendLocalLayer::Instance()->Level);
        TryToAddMeasurement(measurement);
    });
}

void AnalyticsManager::OnGameFinish(EventGameFinish& message) {
    Measure(AnalyticsEventName::EventLevelFinish, [&] {
        // The mode's name comes from the message, so unlike the handlers that use ModeName this
        // one does not need a mode that is still running.
        SingleMeasurement measurement = Hosted(message.GameMode() + "_" + AnalyticsEventName::EventLevelFinish);
        measurement.AddParameter(AnalyticsEventName::ParameterMapName, message.Map());
        measurement.AddParameter(AnalyticsEventName::ParameterSuccess, message.Result());
        measurement.AddParameter(AnalyticsEventName::ParameterLevel, message.Level());
        measurement.AddParameter(AnalyticsEventName::ParameterKillCount, message.KillCount());
        measurement.AddParameter(AnalyticsEventName::ParameterDeathCount, message.DeathCount());
        measurement.AddParameter(AnalyticsEventName::ParameterExperience, message.Experience());
        TryToAddMeasurement(measurement);
    });
}

void AnalyticsManager::OnPlayerKilled(EventPlayerKilled& message) {
    const PlayerKilldData kill = message.PlayerKillData();
    // Filled in by the first build and used again after it to decide whether the second one
    // applies.
    int32_t local = 0;
    Measure(AnalyticsEventName::EventPlayerDied, [&] {
        local = LocalPlayerId();
        // Leaves only this build; the check for a kill by the local player still follows.
        if (kill.VictimID() != local) return;
        SingleMeasurement& measurement = KeptMeasurement(ModeName(), AnalyticsEventName::EventPlayerDied);
        measurement.AddParameter(AnalyticsEventName::ParameterMapName, MapIndex());
        // These two values stand when the weapon id is 0, the case recorded as a suicide.
        std::string killerWeapon = "suicide";
        std::string bodyPart = ToString(BodyParts::None);
        if (kill.WeaponId() != 0) {
            using PlayerService::Data::PlayerWeaponData;
            // The level belongs to the individual weapon, so it is looked up by unique id while
            // the name comes from the catalog. A level 3 weapon adds "_3" to its name; one without
            // a known instance adds "_undefined" and the death is still recorded.
            const auto instance =
                PlayerWeaponData::IsExist(kill.WeaponUniqueId()) ? PlayerWeaponData::Find(kill.WeaponUniqueId()) : nullptr;
            killerWeapon = WeaponName(kill.WeaponId()) + "_" +
                           (instance ? std::to_string(instance->Level()) : std::string("undefined"));
            bodyPart = ToString(static_cast<BodyParts>(kill.LastBodyPart()));
        }
        const auto own = PlayerService::Local::BackendLocalLayer::Instance()->GetPlayerWeaponData(kill.VictimWeaponID());
        // A weapon the local data lacks (a picked-up one) still records the death.
        const std::string victimWeapon = WeaponName(kill.VictimWeaponID()) + "_" +
                                         (own ? std::to_string(own->Level()) : std::string("undefined"));
        measurement.AddParameter(AnalyticsEventName::ParameterLastHitBodyPart, bodyPart);
        measurement.AddParameter(AnalyticsEventName::ParameterKillerWeapon, killerWeapon);
        measurement.AddParameter(AnalyticsEventName::ParameterVictimWeapon, victimWeapon);
        TryToAddMeasurement(measurement);
    });
    // Someone who kills himself is both victim and killer and is recorded as a death alone. Kills
    // between other players end here too.
    if (kill.VictimID() == local || kill.KillerID() != local) return;
    Measure(AnalyticsEventName::EventPlayerKilled, [&] {
        SingleMeasurement& measurement = KeptMeasurement(ModeName(), AnalyticsEventName::EventPlayerKilled);
        // Sent as the numeric weapon id, whereas the death measurement puts a name with a level
        // under the same parameter; whoever evaluates the parameter has to tell the two
        // measurements apart by name.
        measurement.AddParameter(AnalyticsEventName::ParameterKillerWeapon, static_cast<int32_t>(kill.WeaponId()));
        TryToAddMeasurement(measurement);
    });
}

void AnalyticsManager::OnPlayerSpawn(EventPlayerSpawn& message) {
    const int32_t playerId = message.PlayerSpawnData().PlayerID();
    Measure(AnalyticsEventName::EventPlayerSpawned, [&] {
        // Spawns of other players are passed over before the kept measurement is touched.
        if (playerId != LocalPlayerId()) return;
        SingleMeasurement& measurement = KeptMeasurement(ModeName(), AnalyticsEventName::EventPlayerSpawned);
        measurement.AddParameter(AnalyticsEventName::ParameterMapName, MapIndex());
        measurement.AddParameter(AnalyticsEventName::ParameterLevel, PlayerService::Local::BackendLocalLayer::Instance()->Level);
        const LocalInventoryManager& loadout = *LocalInventoryManager::Instance();
        measurement.AddParameter(AnalyticsEventName::ParameterPrimaryWeapon, loadout.GetWeaponID(SlotTypes::Primary));
        measurement.AddParameter(AnalyticsEventName::ParameterSecondaryWeapon, loadout.GetWeaponID(SlotTypes::Secondary));
        TryToAddMeasurement(measurement);
    });
}

void AnalyticsManager::OnPlayerSignUp(EventPlayerSignUp& message) {
    Measure(AnalyticsEventName::EventSignUp, [&] {
        SingleMeasurement measurement = Hosted(AnalyticsEventName::EventSignUp);
        measurement.AddParameter(AnalyticsEventName::ParameterSignUpMethod, message.SignUpMethod());
        TryToAddMeasurement(measurement);
    });
}

void AnalyticsManager::OnPlayerLogin(EventPlayerLogin& message) {
    Measure(AnalyticsEventName::EventLogin, [&] {
        SingleMeasurement measurement = Hosted(AnalyticsEventName::EventLogin);
        // Uses the same parameter as the sign-up measurement; the measurement's name tells the two
        // apart.
        measurement.AddParameter(AnalyticsEventName::ParameterSignUpMethod, message.SignUpMethod());
        TryToAddMeasurement(measurement);
    });
}

void AnalyticsManager::OnTutorialBegin(EventTutorialBegin& /*message*/) {
    // No fields are added: the name alone is the record.
    Measure(AnalyticsEventName::EventTutorialBegin,
            [&] { TryToAddMeasurement(Hosted(AnalyticsEventName::EventTutorialBegin)); });
}

void AnalyticsManager::OnTutorialComplete(EventTutorialComplete& /*message*/) {
    Measure(AnalyticsEventName::EventTutorialComplete,
            [&] { TryToAddMeasurement(Hosted(AnalyticsEventName::EventTutorialComplete)); });
}

void AnalyticsManager::OnHUDChange(EventHUDChange& message) {
    Measure(AnalyticsEventName::EventHUDChange, [&] {
        SingleMeasurement measurement = Hosted(AnalyticsEventName::EventHUDChange);
        measurement.AddParameter(AnalyticsEventName::ParameterHUDChangeMode, message.ChangeMode());
        TryToAddMeasurement(measurement);
    });
}

void AnalyticsManager::OnEarnVirtualCurrency(EventEarnVirtualCurrency& message) {
    // Also reached through the rewards that OnPlayerLevelUp sends from within its own build. The
    // measurement is local to this build, so nesting does not disturb the outer one.
    Measure(AnalyticsEventName::EventEarnVirtualCurrency, [&] {
        SingleMeasurement measurement = Hosted(AnalyticsEventName::EventEarnVirtualCurrency);
        measurement.AddParameter(AnalyticsEventName::ParameterVirtualCurrencyName, message.CurrencyName());
        measurement.AddParameter(AnalyticsEventName::ParameterValue, message.Value());
        measurement.AddParameter(AnalyticsEventName::ParameterMethod, message.EarnMethod());
        TryToAddMeasurement(measurement);
    });
}

void AnalyticsManager::OnSpendVirtualCurrency(EventSpendVirtualCurrency& message) {
    Measure(AnalyticsEventName::EventSpendVirtualCurrency, [&] {
        SingleMeasurement measurement = Hosted(AnalyticsEventName::EventSpendVirtualCurrency);
        measurement.AddParameter(AnalyticsEventName::ParameterItemName, message.ItemName());
        measurement.AddParameter(AnalyticsEventName::ParameterVirtualCurrencyName, message.CurrencyName());
        measurement.AddParameter(AnalyticsEventName::ParameterValue, message.Value());
        TryToAddMeasurement(measurement);
    });
}

void AnalyticsManager::OnUnlockAchievement(EventUnlockAchievement& message) {
    Measure(AnalyticsEventName::EventUnlockAchievement, [&] {
        SingleMeasurement measurement = Hosted(AnalyticsEventName::EventUnlockAchievement);
        measurement.AddParameter(AnalyticsEventName::ParameterAchievementID, message.AchievementID());
        TryToAddMeasurement(measurement);
    });
}

void AnalyticsManager::OnMatchMakingComplete(EventMatchMakingComplete& message) {
    // Worked out before Measure because it serves twice: as the measurement's name and as the base
    // of the failure's name, which then shows the mode type too.
    const std::string name = AnalyticsEventName::EventMatchMakingCompleted(message.GameModeType());
    Measure(name, [&] {
        SingleMeasurement measurement = Hosted(name);
        measurement.AddParameter(AnalyticsEventName::ParameterElapsedTime, message.ElapsedTime());
        measurement.AddParameter(AnalyticsEventName::ParameterEloRange, message.EloRange());
        measurement.AddParameter(AnalyticsEventName::ParameterPlayerCount, message.PlayerCount());
        // Written as 1 or 0, so the line carries a number here and not a truth value.
        measurement.AddParameter(AnalyticsEventName::ParameterIsLobby, message.IsLobbyGame() ? 1 : 0);
        TryToAddMeasurement(measurement);
    });
}

}  // namespace Ruvelle::Analytics
