#pragma once
// The ping watch of an online match: samples the client's own round trip into a ring at a fixed
// interval, warns while every sample of the ring is at or above the limit, ends the warning at the
// first good sample, and asks for the disconnection once too many checks in a row were warned.
// Nothing runs in the training level or a bot match.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Routine.h"
#include "platform/engine/Script.h"

class PingCheckerSettings;

class PingChecker : public engine::Script {
public:
    // Shared with the match screen's icon; set with the scene.
    std::shared_ptr<const PingCheckerSettings> _settings;

    void Init();
    int32_t GetPing() const;
    engine::Routine CheckPingWithInterval();

    // Stores a value from 0 to CollectPingCount - 1; anything else stores 0.
    int32_t CurrentPingCollectionIndex() const { return _currentPingCollectionIndex; }
    void SetCurrentPingCollectionIndex(int32_t value);
    const std::vector<int32_t>& PingCollection() const { return _pingCollection; }
    int32_t CurrentWarnCount() const { return _currentWarnCount; }
    bool CurrentlyWarning() const { return _currentlyWarning; }
    bool IsChecking() const { return _pingCheck.Running(); }
    // Samples taken so far (each check takes one).
    int32_t ChecksMade() const { return m_checks; }

protected:
    void Start() override { Init(); }
    void OnDisable() override;

private:
    void Check();
    static bool WatchOff();

    engine::RoutineHandle _pingCheck;
    std::vector<int32_t> _pingCollection;
    int32_t _higherThanPingLimitCount = 0;
    int32_t _currentWarnCount = 0;
    int32_t _currentPingCollectionIndex = 0;
    bool _checkPing = true;
    bool _currentlyWarning = false;
    int32_t m_checks = 0;
};
