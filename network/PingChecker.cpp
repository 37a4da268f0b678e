/*
 * Runs the ping watch as one repeating routine: wait the interval, take a sample into the ring,
 * count the bad ones and send the warning events that follow from the count. Init sizes the ring
 * and has to run before Check, which indexes it directly. The warned-check count and the warning
 * flag carry the state from one check to the next. The routine ends when the run flag drops,
 * either after a disconnect request or when the script is disabled.
 */
#include "network/PingChecker.h"

#include <algorithm>

#include "core/EventManager.h"
#include "core/GameSettings.h"
#include "core/events/EventPingDisconnectRequest.h"
#include "core/events/EventPingStartWarn.h"
#include "core/events/EventPingStopWarn.h"
#include "network/GameNetworkManager.h"
#include "network/PingCheckerSettings.h"
#include "platform/engine/Log.h"

bool PingChecker::WatchOff() { return GameSettings::tutorial() || GameSettings::IsAIMode(); }

void PingChecker::Init() {
    if (WatchOff()) return;
    if (!_settings) {
        engine::LogError("No Ping Checker Settings is assigned!");
        return;
    }
    // The ring starts as zeros, which count as good because a checked limit is above 0. With 5
    // slots and a 2 second interval, the first warning can come no sooner than the fifth check,
    // after 10 seconds.
    _pingCollection.assign(static_cast<size_t>(_settings->CollectPingCount()), 0);
    _pingCheck = StartRoutine(CheckPingWithInterval());
}

int32_t PingChecker::GetPing() const { return GameNetworkManager::Instance().Ping(); }

void PingChecker::SetCurrentPingCollectionIndex(int32_t value) {
    const int32_t count = _settings ? _settings->CollectPingCount() : 0;
    // Wraps the ring: with 5 slots, index 4 advances to 5, which is out of range and becomes 0.
    _currentPingCollectionIndex = value >= 0 && value < count ? value : 0;
}

engine::Routine PingChecker::CheckPingWithInterval() {
    while (_checkPing) {
        co_await engine::WaitForSeconds(static_cast<float>(_settings->CheckInterval()));
        Check();
    }
}

void PingChecker::Check() {
    ++m_checks;
    _pingCollection[static_cast<size_t>(_currentPingCollectionIndex)] = GetPing();
    SetCurrentPingCollectionIndex(_currentPingCollectionIndex + 1);
    const int32_t limit = _settings->PingLimit();
    _higherThanPingLimitCount =
        static_cast<int32_t>(std::count_if(_pingCollection.begin(), _pingCollection.end(), [limit](int32_t ping) { return ping >= limit; }));
    if (_higherThanPingLimitCount >= _settings->CollectPingCount()) {
        if (!_currentlyWarning) {
            _currentlyWarning = true;
            EventManager::Send(EventPingStartWarn::Create());
        }
        ++_currentWarnCount;
    } else if (_currentWarnCount > 0) {
        EventManager::Send(EventPingStopWarn::Create());
        _currentWarnCount = 0;
        _currentlyWarning = false;
    }
    // The comparison is strict: with WarnFor at 3, the fourth warned check in a row sends the
    // request. Clearing the flag then ends the routine's loop, so the request goes out once.
    if (_currentWarnCount > _settings->WarnFor()) {
        EventManager::Send(EventPingDisconnectRequest::Create(_settings->DisconnectIn()));
        _checkPing = false;
    }
}

void PingChecker::OnDisable() {
    if (WatchOff()) return;
    _checkPing = false;
    if (_pingCheck.Running()) StopRoutine(_pingCheck);
}
