#pragma once
// The in-match controller of a match scene: it copies the selected game mode for the match, runs
// the local player's entry, owns the one pending request to move the match to another state, and
// runs the clocks of each applied state (freeze countdown, round clock) and the round-end team
// balance.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/GameEnums.h"
#include "core/SingletonComponent.h"
#include "match/GameModeBase.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Transform.h"

class EventPlayerJoinRoom;
class EventGameStateChange;
class EventMasterChange;

class InGameController : public SingletonComponent<InGameController> {
public:
    // How often the master repeats a request that no applied state has ended yet.
    static constexpr float kSafetyRepeatSeconds = 10.0f;
    // A new master re-issues the request it remembers after this delay.
    static constexpr float kMasterChangeDelay = 0.5f;
    // A client that is not the master asks for the published state this often while it waits.
    static constexpr float kStatePollSeconds = 1.0f;

    ~InGameController() override;

    // The authored mode assets, set with the scene before the component wakes; a missing one is
    // taken from the mode catalogue. TDM and the types without an asset of their own (NULL,
    // Tournament, LAN) play BasicGameMode; FFA plays FFAGameMode (an FFAGameMode asset).
    std::shared_ptr<GameModeBase> BasicGameMode;
    std::shared_ptr<GameModeBase> FFAGameMode;
    std::shared_ptr<GameModeBase> DefuseGameMode;
    std::shared_ptr<GameModeBase> AIGameMode;
    std::shared_ptr<GameModeBase> TutorialGameMode;
    // The scene's pool parents and templates, handed to the mode's character pool at scene start
    // when the scene places player templates. A bot match destroys the team characters first.
    engine::Ref<engine::Transform> _poolParent;
    engine::Ref<engine::Transform> _playerParent;
    engine::Ref<engine::Transform> _characterParent;
    std::vector<engine::Ref<engine::GameObject>> _players;
    std::vector<engine::Ref<engine::GameObject>> _blueCharacters;
    std::vector<engine::Ref<engine::GameObject>> _redCharacters;

    // The running mode (the per-match copy); none until one is made.
    GameModeBase* CurrentGameMode() const { return _currentGameMode.get(); }
    // Replaces the running mode with a copy made elsewhere (the caller initialises it).
    void SetCurrentGameMode(std::shared_ptr<GameModeBase> mode) { _currentGameMode = std::move(mode); }
    // The asset a mode type plays.
    std::shared_ptr<GameModeBase> AssetFor(GameModeTypes type) const;

    // Round seconds left as the round clock last computed them.
    float CurrentRoundTime() const { return _currentRoundTime; }
    // Network time the round clock counts from; written by the modes when they apply a state.
    double ReferenceTime() const { return _referenceTime; }
    void SetReferenceTime(double value) { _referenceTime = value; }
    const std::string& RoundTimeString() const { return _roundTimeString; }
    // The local player has joined: the mode's per-frame update runs.
    bool Initted() const { return _initted; }

    // Keeps at most one request: a second one while it is pending is dropped. At the end of the
    // frame and after the delay, the master runs the action with the target and keeps the request
    // pending until a state is applied; another client only remembers the target. From the request
    // on, the master runs the action again every kSafetyRepeatSeconds until a state is applied.
    void AttemptToMoveToGameState(GameStates target, std::function<void(GameStates)> action, float delay);
    // A state was applied: the pending request and its repeat end, the remembered target is
    // forgotten and the mode is entering no state.
    void ResetMoveStateSystemCallings();
    bool HasPendingRequest() const { return m_requestPending; }
    // The state this client asked for while it was not the master; none when there is none.
    std::optional<GameStates> RememberedTarget() const;

    // The round clock: counts `duration` down from ReferenceTime once a second, closes the room at
    // the mode's close value (not in the bomb mode) and asks for RoundEnd at 0.
    void StartRoundEndTimer(float duration);
    void StopRoundTimer();
    // With overrideText the round time shows "∞" in red.
    void StopRoundTimer(bool overrideText);
    bool IsRoundTimerRunning() const { return _updateRoundTimer.Running(); }
    // The freeze countdown from the given network time; Playing is asked for when it ends.
    void FreezeStart(double referenceFreezeTime);
    // Master only, not in FFA or the tutorial: moves the lowest-ranked players of the larger team
    // to the other until the teams differ by at most one.
    void BalanceTeams();

    void WarmUp();
    void Freeze() { FreezeStart(ReferenceTime()); }
    // What the local join does: the mode's update runs and the join routine starts.
    void InitOnNewPlayerDataUpdated();
    // Leaves through the match screen after the mode's LeaveRoomAfterSeconds.
    void LeaveRoomAfterSeconds();
    // The name of the weapon on sale with the id; "unknown" when none is.
    std::string GetWeaponNameByID(int32_t id) const;

    // Whole seconds between two network times: the difference in single precision, rounded to the
    // nearest whole number with halves to even (2.5 s counts as 2, 3.5 s as 4).
    static int32_t ElapsedWholeSeconds(double now, double reference);

    // The quit measurement ("<mode type>_level_quit": kills, kill/death ratio, round time left,
    // whether a pause sent it, ping), sent at once to the engine and hosted analytics.
    void SendGameQuitEvent(bool appPause);
    // A bot match's quit: the one above once the tutorials are finished; before that the
    // tutorial's own, which waits for the tutorial's state machine, so nothing is sent.
    void SendAIGameQuitEvent(bool appPause);

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    // A pause (not a resume) may be the end of the app: the quit is measured.
    void OnApplicationPause(bool paused) override;

private:
    void OnPlayerJoinedRoom(EventPlayerJoinRoom& message);
    void OnGameStateChanged(EventGameStateChange& message);
    void OnMasterChanged(EventMasterChange& message);

    void MakeMatchCopy();
    void StartCharacterPool(GameModeTypes type);
    void RoundStart();
    void RoundEnd();
    void GameEnd();
    GameStates ReadPublishedState() const;

    engine::Routine JoinRoutine();
    engine::Routine MoveRoutine(GameStates target, std::function<void(GameStates)> action, float delay);
    engine::Routine SafeCheckRoutine(GameStates target, std::function<void(GameStates)> action);
    engine::Routine FreezeRoutine();
    engine::Routine RoundTimerRoutine(float duration);
    engine::Routine LeaveRoomRoutine(float seconds);

    std::shared_ptr<GameModeBase> _currentGameMode;
    float _currentRoundTime = 0.0f;
    double _referenceTime = 0.0;
    double _referenceFreezeTime = 0.0;
    std::string _roundTimeString;
    bool _initted = false;
    bool m_handlersRegistered = false;
    engine::RoutineHandle _updateRoundTimer;
    engine::RoutineHandle m_freezeRoutine;
    // The pending request: the slot stays taken on the master after its attempt, until a state is
    // applied.
    bool m_requestPending = false;
    engine::RoutineHandle _moveToGameState;
    engine::RoutineHandle _moveToGameStateSafeCheck;
    GameStates _targetGameState = GameStates::NewRoom;
};
