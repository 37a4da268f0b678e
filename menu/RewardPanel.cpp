/*
 * Pays out a finished match on screen and handles the optional video that raises the pay.
 * InitValues must run before a video result arrives, because it stores the soft currency total
 * that the result handler multiplies. ChangeActivation starts a routine that keeps the video
 * button in step with the availability of the video. A click plays the video, its result returns
 * as an event to OnResultRewardedVideoWatch, and from there the backend is asked for the
 * multiplied reward. In a private room nothing is paid and no video is offered.
 */
#include "menu/RewardPanel.h"

#include <array>
#include <charconv>
#include <system_error>

#include "backend/BackendGameManager.h"
#include "backend/BackendLocalLayer.h"
#include "backend/EarnType.h"
#include "backend/Keys.h"
#include "core/EventManager.h"
#include "core/GameEnums.h"
#include "core/GameSettings.h"
#include "core/events/EventEarnVirtualCurrency.h"
#include "core/events/EventGameFinish.h"
#include "core/events/EventRewardedVideoWatch.h"
#include "hud/RoomUI.h"
#include "match/GameModeBase.h"
#include "match/InGameController.h"
#include "match/MatchEndSettings.h"
#include "match/PlayerStatManager.h"
#include "match/PlayerStats.h"
#include "match/RoomController.h"
#include "network/GameNetworkManager.h"
#include "network/NetworkLobbySettings.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/services/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace {

constexpr float kFirstLineDelay = 0.2f;
constexpr float kWinLineDelay = 1.0f;
constexpr float kKillLineDelayAfterWin = 1.8f;
constexpr float kKillLineDelayAfterLoss = 1.0f;
constexpr float kVideoMultiplier = 1.5f;

// The shortest decimal form that reads back as the same number, never with an exponent.
template <class Number>
std::string Shortest(Number value) {
    std::array<char, 64> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    // Reached when the digits do not fit the buffer; totals made from 32-bit numbers are far
    // shorter.
    if (error != std::errc()) return "0";
    return std::string(buffer.data(), end);
}

}  // namespace

void RewardPanel::OnEnable() { EventManager::RegisterHandler<EventRewardedVideoWatch>(this, &RewardPanel::OnResultRewardedVideoWatch); }

// Must name the same event and method as OnEnable. While the panel is disabled, video results do
// not reach it.
void RewardPanel::OnDisable() {
    EventManager::UnregisterHandler<EventRewardedVideoWatch>(this, &RewardPanel::OnResultRewardedVideoWatch);
}

void RewardPanel::OnDestroy() {
    StopRoutine(_checkAdAvailability);
    _isDestroyed = true;
}

// Reveals one line of the panel later. The reference is copied into the callback, since the
// parameter may be gone by then, and a line destroyed in the meantime is skipped.
void RewardPanel::ShowAfter(const engine::Ref<engine::GameObject>& line, float seconds) {
    InvokeAfter(seconds, [line] {
        if (engine::GameObject* object = line.Get()) object->SetActive(true);
    });
}

void RewardPanel::InitValues() {
    // From here on the panel works on the local records only.
    GameNetworkManager::Instance().LeaveRoom();

    // Needs a running game controller with a current mode; neither is checked.
    GameModeBase& mode = *InGameController::Instance()->CurrentGameMode();
    const MatchResult result = mode.GetLocalMatchResult();
    const PlayerStats* local = PlayerStatManager::Instance()->LocalPlayerStats();
    if (!local) engine::LogError("RewardPanel: no match record of the local player; counted without kills");
    const int32_t kills = local ? local->KillCount : 0;
    const int32_t deaths = local ? local->DeathCount : 0;

    // Stays 0 in a private room, and the match finish event below then reports 0.
    int32_t experience = 0;
    if (Settings<NetworkLobbySettings>::Instance().IsPrivateRoom) {
        _totalSoftCurrencyReward->SetText("-");
        _totalExperienceReward->SetText("-");
        ShowAfter(_noRewardParent, kFirstLineDelay);
    } else {
        const MatchEndRewardsData::MatchEndRewards& table = Settings<MatchEndSettings>::Instance().MatchEndRewards;
        ShowAfter(_participationParent, kFirstLineDelay);
        _participationRewardText->SetText(std::to_string(table.SoftCurrency.Lose));

        // A draw is paid like a loss.
        const bool won = result == MatchResult::Won;
        // The kill line follows the last line before it: at 1.8 seconds after a win, whose own
        // line comes at 1.0, and otherwise at 1.0.
        float delay = kKillLineDelayAfterLoss;
        if (won) {
            ShowAfter(_winningRewardParent, kWinLineDelay);
            _winningRewardText->SetText(std::to_string(table.SoftCurrency.Win));
            delay = kKillLineDelayAfterWin;
        }

        const int32_t killReward = kills * table.SoftCurrency.PerKill;
        if (kills < 1) {
            _killParent->SetActive(false);
        } else {
            ShowAfter(_killParent, delay);
            _killCountText->SetText(std::to_string(kills));
            _killRewardText->SetText(std::to_string(killReward));
        }

        // The Lose amount is the participation pay that everyone gets, and Win is added on top, so
        // the total equals the sum of the lines shown. With Lose 50, Win 100 and 10 per kill, a
        // win with 3 kills pays 180 and a loss with 3 kills pays 80.
        const int32_t soft = (won ? table.SoftCurrency.Win + table.SoftCurrency.Lose : table.SoftCurrency.Lose) + killReward;
        experience = (won ? table.Experience.Win + table.Experience.Lose : table.Experience.Lose) +
                     kills * table.Experience.PerKill;
        _totalSoftCurrencyReward->SetText(std::to_string(soft));
        _totalExperienceReward->SetText(std::to_string(experience));
        _totalSoftCurrencyValue = soft;
        // Shows in advance what the total would be with the video: 180 becomes 270, and 181
        // becomes 271.5.
        _videoBoostSoftCurrencyReward->SetText(Shortest(static_cast<float>(soft) * kVideoMultiplier));
        EventManager::Send(EventEarnVirtualCurrency::Create(ToString(CurrencyTypes::SoftCurrency), soft,
                                                            static_cast<int32_t>(EarnType::EndGame)));
    }

    EventManager::Send(EventGameFinish::Create(mode.GameModeName, GameSettings::CurrentMapAsInt(), static_cast<int32_t>(result),
                                               PlayerService::Local::BackendLocalLayer::Instance()->Level, kills, deaths,
                                               experience));
}

void RewardPanel::ChangeActivation(bool activate) {
    _rewardPanelParent->SetActive(activate);
    // Returns before the routine starts, as it would show the video button again.
    if (Settings<NetworkLobbySettings>::Instance().IsPrivateRoom) {
        _rewardedButton->GetGameObject()->SetActive(false);
        return;
    }
    StartCheckingAdAvailability();
}

void RewardPanel::StartCheckingAdAvailability() {
    // Keeps a second call from leaving two routines running side by side.
    StopRoutine(_checkAdAvailability);
    _checkAdAvailability = StartRoutine(CheckAdAvailability());
}

engine::Routine RewardPanel::CheckAdAvailability() {
    while (!_isDestroyed) {
        // A hidden panel is passed over but the loop goes on, so the button is updated again once
        // the panel is shown.
        if (_rewardPanelParent->ActiveSelf() && !_isRewardedVideoStart)
            _rewardedButton->GetGameObject()->SetActive(IsDoubleRewardsPlacementReady());
        co_await engine::WaitForSeconds(1.0f);
    }
}

bool RewardPanel::IsDoubleRewardsPlacementReady() {
    return platform::services::Services::VideoAds().IsReady(kDoubleRewardPlacement);
}

void RewardPanel::ShowDoubleRewardsPlacement() {
    platform::services::Services::VideoAds().Show(kDoubleRewardPlacement, [](platform::services::VideoShowResult shown) {
        // The callback holds no panel, so it can run after the panel is gone. The cast needs both
        // result enums to use the same numbers.
        EventManager::Send(EventRewardedVideoWatch::Create(static_cast<ShowResult>(shown), PlacementType::DoubleRewards));
    });
}

void RewardPanel::Click_RewardedButton() {
    // Asked again because the button can be up to a second behind the real state.
    if (!IsDoubleRewardsPlacementReady()) return;
    // Never cleared, so from the first click on the routine leaves the button alone.
    _isRewardedVideoStart = true;
    _rewardedButton->GetGameObject()->SetActive(false);
    _rewardedButtonEffect->SetActive(false);
    // Keeps the player from leaving while the video plays; the result handler enables it again.
    _continueButton->SetInteractable(false);
    ShowDoubleRewardsPlacement();
}

void RewardPanel::OnResultRewardedVideoWatch(EventRewardedVideoWatch& message) {
    const RewardedVideoWatchData watched = message.RewardedVideoWatchData();
    switch (watched.ShowResult()) {
        case ShowResult::Failed:
        case ShowResult::Skipped:
            // The routine no longer touches the button after a click, so it has to be shown here
            // for another try.
            _rewardedButton->GetGameObject()->SetActive(true);
            break;
        case ShowResult::Finished:
            // Only the double-reward video pays the match reward again.
            if (watched.RewardedVideoType() != PlacementType::DoubleRewards) break;
            // The answer may come after the panel is destroyed, so the callbacks hold a reference
            // they can test instead of a bare pointer.
            BackendGameManager::Instance()->RequestMultiplyReward(
                PlayerService::Data::Keys::History::MatchRewardSC, kVideoMultiplier,
                [self = engine::Ref<RewardPanel>(this)](const bool& ok) {
                    if (RewardPanel* panel = self.Get()) panel->OnResultMultiplyReward(ok);
                },
                [self = engine::Ref<RewardPanel>(this)](const std::string& error) {
                    // The message outlives the panel: the menu shows it.
                    if (RewardPanel* panel = self.Get())
                        panel->OnErrorMultiplyReward(error);
                    else
                        GameSettings::EnqueueFeedback(kMultiplyErrorPrefix + error);
                });
            PlayerService::Local::BackendLocalLayer::Instance()->RewardedVideoPrice();
            _rewardedVideo->SetActive(true);
            // Shown without waiting for the backend's answer. The factor has to stay equal to
            // kVideoMultiplier, which the request uses.
            _totalSoftCurrencyReward->SetText(Shortest(static_cast<double>(_totalSoftCurrencyValue) * 1.5));
            break;
    }
    // Reached from each case, also when the finished video was a different one, so the player can
    // go on.
    _continueButton->SetInteractable(true);
}

// Empty because the raised total is already on screen when the answer arrives.
void RewardPanel::OnResultMultiplyReward(bool /*result*/) {}

void RewardPanel::OnErrorMultiplyReward(const std::string& error) { GameSettings::EnqueueFeedback(kMultiplyErrorPrefix + error); }

void RewardPanel::Click_ContinueButton() {
    // Set before the exit starts, so the reason is in place while it runs.
    GameSettings::CurrentDisconnectReason() = DisconnectReason::Normal;
    // The room was left when the panel was filled: the match screen covers the exit and loads the menu.
    RoomController::Instance()->ru->LeaveRoom();
}

bool RewardPanel::IsShown() const { return _rewardPanelParent->ActiveSelf(); }
