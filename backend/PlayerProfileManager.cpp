/*
 * Subscribes to the event bus and feeds kills, shots, hits and weapon switches into m_matchCount
 * and m_matchTotals, apart from the stored profile, which arrives by an asynchronous read. Two
 * things must be there before the merge: the stored profile (m_profileRead) and the end-of-match
 * snapshot (m_matchEnd). Whichever comes second calls FinishMatch, which adds the match and goes
 * on to the upload. Setting m_matchEnd also stops the counting handlers, and m_uploaded lets the
 * upload run once. CreateRandomProfileData stands apart and touches none of this state.
 */
#include "backend/PlayerProfileManager.h"

#include <utility>

#include "backend/BackendDataManager.h"
#include "backend/BackendLocalLayer.h"
#include "backend/PlayerBackendData.h"
#include "backend/PlayerWeaponData.h"
#include "backend/ProfileRequests.h"
#include "backend/RetryBackoff.h"
#include "combat/WeaponData.h"
#include "combat/WeaponsSettings.h"
#include "core/EventManager.h"
#include "core/events/EventEnemyHit.h"
#include "core/events/EventGameStateChange.h"
#include "core/events/EventPlayerShoot.h"
#include "core/events/EventStartWeaponSwitch.h"
#include "match/EventPlayerKilled.h"
#include "match/GameModeSettings.h"
#include "match/InGameController.h"
#include "match/PlayerStatManager.h"
#include "match/PlayerStats.h"
#include "network/GameNetworkManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"

using PlayerService::Local::BackendLocalLayer;

namespace {

int32_t LocalId() { return GameNetworkManager::Instance().LocalPlayerID(); }

// Both ends included.
int32_t RangeInclusive(engine::Random& random, int32_t a, int32_t b) { return random.Range(a, b + 1); }

}  // namespace

// Treats oldAverage as the mean of count earlier values. With an average of 0.5 over 3 values and
// a new value of 0.9 the result is (1.5 + 0.9) / 4 = 0.6. A count of 0 gives the new value itself;
// a count of -1 would divide by zero.
float PlayerProfileManager::CalcPercentage(float oldAverage, float value, int32_t count) {
    return (static_cast<float>(count) * oldAverage + value) / static_cast<float>(count + 1);
}

void PlayerProfileManager::RequestPlayerProfile(const std::string& backendId,
                                                std::function<void(const std::string&)> onResult,
                                                std::function<void(const std::string&)> onError) {
    PlayerService::Data::RequestPlayerProfile(backendId, std::move(onResult), std::move(onError));
}

ProfileData PlayerProfileManager::DeserializeProfileData(const std::string& text) {
    // The leading :: picks the free function; without it the call would resolve to this member and
    // recurse without end.
    return ::DeserializeProfileData(text);
}

ProfileData PlayerProfileManager::CreateRandomProfileData(const std::vector<std::shared_ptr<WeaponData>>* weapons,
                                                          int32_t count) {
    WeaponsSettings& settings = Settings<WeaponsSettings>::Instance();
    std::vector<std::shared_ptr<WeaponData>> candidates;
    if (!weapons || static_cast<int32_t>(weapons->size()) < count) {
        candidates = settings.GetAllWeapons(
            {WeaponTypes::Pistol, WeaponTypes::Rifle, WeaponTypes::Submachine, WeaponTypes::Shotgun});
    } else {
        // A copy, because the loop below erases each drawn weapon and the caller's list must stay
        // whole.
        candidates = *weapons;
    }
    // Nulls go after the size check above, so a list that was long enough only because of its null
    // entries yields fewer than count weapons.
    std::erase(candidates, nullptr);

    engine::Random& random = *engine::Random::Current();
    ProfileData profile;
    profile.Kill = RangeInclusive(random, 10, 14);
    profile.Death = RangeInclusive(random, 10, 24);
    profile.StatisticsKill = profile.Kill;
    profile.StatisticsDeath = profile.Death;
    profile.Win = RangeInclusive(random, 0, 9);
    profile.Lose = RangeInclusive(random, 0, 9);
    profile.Match = profile.Win + profile.Lose;
    // Kept below the kill count: 10 kills allow 0 to 9 headshots.
    profile.Headshot = RangeInclusive(random, 0, profile.Kill - 1);
    profile.ShotAccuracy = random.Range(0.0f, 1.0f);
    profile.TimePlayed = static_cast<float>(profile.Match) * 0.667f;

    for (int32_t i = 0; i < count && !candidates.empty(); ++i) {
        const auto index = static_cast<size_t>(RangeInclusive(random, 0, static_cast<int32_t>(candidates.size()) - 1));
        const std::shared_ptr<WeaponData> weapon = candidates[index];
        // Removing the drawn entry stops it from being drawn again, and it shrinks the list until
        // the loop condition ends the loop early.
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(index));
        const int32_t id = weapon->ID();
        const int32_t skins = settings.GetWeaponSkinCount(id);
        WeaponStat stat;
        stat.weaponID = id;
        stat.skinID = skins > 0 ? RangeInclusive(random, 0, skins - 1) : 0;
        stat.Level = RangeInclusive(random, 1, 2);
        stat.UseCount = RangeInclusive(random, 0, 9);
        // The integer division keeps one weapon's share small: 10 or 11 kills give 1 to 2, 12 to
        // 14 give 1 to 3. Lowering the minimum of profile.Kill below 6 would put the upper bound
        // under the lower one.
        stat.Kill = RangeInclusive(random, 1, profile.Kill / 3 - 1);
        stat.Accuracy = random.Range(0.05f, 0.6f);
        profile.UsedWeapons[id] = stat;
    }
    return profile;
}

void PlayerProfileManager::Start() {
    TakeLifetimeTotals();
    StartRoutine(ReadProfileAfterFirstFrame());
}

// Without the local layer the earlier value stays, so a later call can still fill it.
void PlayerProfileManager::TakeLifetimeTotals() {
    if (const BackendLocalLayer* local = BackendLocalLayer::TryInstance()) {
        m_lifetimeBefore = std::pair{local->TotalKillCount, local->TotalDeathCount};
    }
}

// The read needs the local player's backend id from PlayerStatManager and gives up without a retry
// when there is none, so it is not started directly in Start. inAIMode keeps its default of false
// until this routine has passed the wait.
engine::Routine PlayerProfileManager::ReadProfileAfterFirstFrame() {
    co_await engine::WaitForEndOfFrame();
    RequestLocalPlayerProfile();
    if (Settings<GameModeSettings>::IsLoaded()) {
        const GameModeSettings& modes = Settings<GameModeSettings>::Instance();
        const GameModeTypes type = modes.SelectedGameMode ? modes.SelectedGameMode->Type() : modes.SelectedGameModeType();
        inAIMode = type == GameModeTypes::AI;
    }
}

void PlayerProfileManager::RequestLocalPlayerProfile() { SendLocalProfileRequest(0); }

// Looks the backend id up again on each attempt. failures is the number of reads that have failed
// so far, 0 for the first. A missing id ends the chain: only failed reads are repeated.
void PlayerProfileManager::SendLocalProfileRequest(int32_t failures) {
    std::string backendId;
    if (PlayerStatManager* stats = PlayerStatManager::TryInstance()) {
        const PlayerStats* local = stats->LocalPlayerStats();
        if (local && local->BackendData()) backendId = local->BackendData()->ID();
    }
    if (backendId.empty()) {
        engine::LogError("PlayerProfileManager: the local player has no backend id; the profile is not counted");
        return;
    }
    // The answer or the delayed retry may come after this component is gone, so the callbacks hold
    // a Ref and test it before use.
    const engine::Ref<PlayerProfileManager> self(this);
    RequestPlayerProfile(
        backendId,
        [self](const std::string& text) {
            if (self) self->OnLocalProfile(text);
        },
        [self, failures](const std::string& error) {
            // The merge waits for the stored profile, so the read is asked again; logged once.
            if (failures == 0) engine::LogError("ProfileData read failed, retrying: " + error);
            if (!self) return;
            // The first failure waits Delay(1) and sends again with failures 1, which also
            // silences the log from then on.
            self->InvokeAfter(RetryBackoff::Delay(failures + 1), [self, failures] {
                if (self) self->SendLocalProfileRequest(failures + 1);
            });
        });
}

// Only the first answer is taken. A later one would overwrite a profile that may already hold the
// merged match. If the match ended while the read was under way, the merge runs from here.
void PlayerProfileManager::OnLocalProfile(const std::string& text) {
    if (m_profileRead) return;
    _localProfileData = DeserializeProfileData(text);
    m_profileRead = true;
    if (m_matchEnd) FinishMatch();
}

void PlayerProfileManager::OnEnable() {
    EventManager::RegisterHandler<EventPlayerKilled, &PlayerProfileManager::OnPlayerKill>(this);
    EventManager::RegisterHandler<EventPlayerShoot, &PlayerProfileManager::OnPlayerShoot>(this);
    EventManager::RegisterHandler<EventEnemyHit, &PlayerProfileManager::OnPlayerHit>(this);
    EventManager::RegisterHandler<EventStartWeaponSwitch, &PlayerProfileManager::OnWeaponSwitch>(this);
    EventManager::RegisterHandler<EventGameStateChange, &PlayerProfileManager::OnGameStateChanged>(this);
}

// Mirrors OnEnable: an event added there must be removed here too, or its handler stays registered
// while the component is disabled.
void PlayerProfileManager::OnDisable() {
    EventManager::UnregisterHandler<EventPlayerKilled>(this, &PlayerProfileManager::OnPlayerKill);
    EventManager::UnregisterHandler<EventPlayerShoot>(this, &PlayerProfileManager::OnPlayerShoot);
    EventManager::UnregisterHandler<EventEnemyHit>(this, &PlayerProfileManager::OnPlayerHit);
    EventManager::UnregisterHandler<EventStartWeaponSwitch>(this, &PlayerProfileManager::OnWeaponSwitch);
    EventManager::UnregisterHandler<EventGameStateChange>(this, &PlayerProfileManager::OnGameStateChanged);
}

// Passes every kill on together with the local id, without filtering here. The counts go to
// m_matchTotals because the stored profile may not have arrived yet and would replace anything
// added to it.
void PlayerProfileManager::OnPlayerKill(EventPlayerKilled& message) {
    if (m_matchEnd) return;
    const PlayerKilldData data = message.PlayerKillData();
    m_matchCount.CountKill(data.KillerID(), data.VictimID(), data.WeaponId(), data.IsHeadShot(), LocalId(),
                           m_matchTotals);
}

// Only the local player's shots count. A shot without a weapon, catalog entry or definition still
// counts, as one not fired from a shotgun.
void PlayerProfileManager::OnPlayerShoot(EventPlayerShoot& message) {
    if (m_matchEnd) return;
    const ShootData& shot = message.ShootData();
    if (shot.ShooterID() != LocalId()) return;
    const auto& weapon = shot.Weapon();
    const auto& catalog = weapon ? weapon->CatalogWeapon() : nullptr;
    const bool shotgun = catalog && catalog->WeaponData && catalog->WeaponData->WeaponType() == WeaponTypes::Shotgun;
    m_matchCount.CountShot(shotgun);
}

void PlayerProfileManager::OnPlayerHit(EventEnemyHit& message) {
    if (m_matchEnd) return;
    // In a bot match the bots' hits count too.
    if (!inAIMode && message.EnemyHitData().ShooterID() != LocalId()) return;
    m_matchCount.CountHit();
}

void PlayerProfileManager::OnWeaponSwitch(EventStartWeaponSwitch& message) {
    if (m_matchEnd || !message.PlayerWeaponData()) return;
    SetCurrentWeapon(message.PlayerWeaponData()->WeaponId());
}

void PlayerProfileManager::OnGameStateChanged(EventGameStateChange& message) {
    if (message.GameStateNew() == GameStates::Playing && !m_matchEnd) {
        m_matchCount.StartPlaying(engine::Time::time());
        // Taken again at the start of play, so the base for the lifetime totals is as recent as
        // possible but still without this match.
        TakeLifetimeTotals();
    }
    if (message.GameStateNew() == GameStates::GameEnd) OnGameEnd();
}

void PlayerProfileManager::OnGameEnd() {
    // A match ends once: a repeated GameEnd would count the match twice.
    if (m_matchEnd) return;
    // Result, time and totals are captured now because the merge may run much later, when a slow
    // profile read finally answers and the game mode may be gone.
    MatchEnd end;
    end.GameTime = engine::Time::time();
    InGameController* controller = InGameController::TryInstance();
    if (GameModeBase* mode = controller ? controller->CurrentGameMode() : nullptr) {
        end.Result = mode->GetLocalMatchResult();
    } else {
        engine::LogError("PlayerProfileManager: no running game mode at the match end; counted as neither won nor lost");
    }
    // The totals from before this match: the match controller adds the match to the cache at
    // GameEnd too, before or after this handler depending on who registered first.
    if (!m_lifetimeBefore) TakeLifetimeTotals();
    PlayerStatManager* stats = PlayerStatManager::TryInstance();
    const PlayerStats* record = stats ? stats->Find(LocalId()) : nullptr;
    if (m_lifetimeBefore && record) {
        // Lifetime totals are computed as the base plus this match: 120 kills before and 7 in the
        // match record give 127. Without a base or a record both fields stay empty and the stored
        // values are kept.
        end.StatisticsKill = m_lifetimeBefore->first + record->KillCount;
        end.StatisticsDeath = m_lifetimeBefore->second + record->DeathCount;
    } else if (m_lifetimeBefore) {
        engine::LogError("PlayerProfileManager: no match record of the local player; lifetime totals kept");
    }
    // From here on the handlers ignore further events, so the counts can't change while the merge
    // waits for the profile.
    m_matchEnd = end;
    if (m_profileRead) FinishMatch();
}

// Expects the stored profile to be loaded; both callers check or set m_profileRead first. The
// additions are not repeatable, and the m_uploaded flag set by the upload step is what keeps a
// second call from adding the match twice.
void PlayerProfileManager::FinishMatch() {
    if (m_uploaded || !m_matchEnd) return;
    _localProfileData.Kill += m_matchTotals.Kill;
    _localProfileData.Death += m_matchTotals.Death;
    _localProfileData.Headshot += m_matchTotals.Headshot;
    m_matchCount.EndMatch(m_matchEnd->Result, m_matchEnd->GameTime, _localProfileData);
    UpdateLocalPlayerProfile();
}

// Does the last step after FinishMatch has added the counts: it refreshes skins, levels and
// lifetime totals, then uploads. The flag is set first, so a second call does nothing.
void PlayerProfileManager::UpdateLocalPlayerProfile() {
    if (m_uploaded) return;
    m_uploaded = true;
    const BackendLocalLayer* local = BackendLocalLayer::TryInstance();
    if (m_matchCount.MatchWeapons() && local) {
        for (const auto& [id, entry] : *m_matchCount.MatchWeapons()) {
            const auto used = _localProfileData.UsedWeapons.find(id);
            // Skips weapons that have no entry in the merged profile, and ids that the cast to a
            // byte below would turn into another weapon: 256 would become 0.
            if (used == _localProfileData.UsedWeapons.end() || id < 0 || id > 255) continue;
            if (const auto owned = local->GetPlayerWeaponData(static_cast<uint8_t>(id))) {
                // The stored entry may carry the skin and level of an earlier match, so both are
                // taken from the weapon the player owns now.
                used->second.skinID = owned->SkinId();
                used->second.Level = owned->Level();
            }
        }
    }
    // OnGameEnd fills both totals together, so testing the kills is enough to read the deaths as
    // well.
    if (m_matchEnd && m_matchEnd->StatisticsKill) {
        _localProfileData.StatisticsKill = *m_matchEnd->StatisticsKill;
        _localProfileData.StatisticsDeath = *m_matchEnd->StatisticsDeath;
    } else {
        engine::LogError("PlayerProfileManager: no local player state; the lifetime kills and deaths are kept as they were");
    }
    PlayerService::Data::UploadLocalPlayerProfile(_localProfileData);
}
