#pragma once
// Keeps the master role of a match room on a member with a good connection: every _tickTime
// seconds while this client is the master it compares its round trip with the other members' and
// hands the role to one whose round trip is lower by at least _pingThreshold. The figures are the
// room server's own measurements of each member, never what a member reports of itself, so a
// client cannot take the role by claiming a fast connection. It also sets the room service's
// background time-out, longer for the master.
#include <cstdint>

#include "platform/engine/Routine.h"
#include "platform/engine/Script.h"

class EventGameStateChange;
class EventMasterChange;

namespace TXNetworking {

class RealtimeMasterSwitcher : public engine::Script {
public:
    float _tickTime = 10.0f;       // s
    float _pingThreshold = 20.0f;  // ms

    bool IsEvaluating() const { return _evaluateMaster.Running(); }

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnMasterChanged(EventMasterChange& message);
    void OnGameStateChange(EventGameStateChange& message);
    engine::Routine EvaluateMaster();
    // The member to hand the role to, 0 for none.
    int32_t FindCandidate() const;
    static void SetBackgroundTimeOut();
    void RestartEvaluation();

    engine::RoutineHandle _evaluateMaster;
    bool m_gameEnded = false;
    bool m_registered = false;
};

}  // namespace TXNetworking
