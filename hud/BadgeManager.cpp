/*
 * Turns kill messages into badges shown one after another. OnPlayerKilled puts badges into a ring,
 * and Update takes out one whenever none is playing. The _processing flag links the two sides: it
 * is raised before a badge starts and lowered by that badge's end callback, so the next badge
 * waits for a later Update. FromJson checks the authored data separately and stops at the first
 * problem.
 */
#include "hud/BadgeManager.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "core/EventManager.h"
#include "core/events/EventNewPlayerDataUpdate.h"
#include "match/EventPlayerKilled.h"
#include "match/PlayerStatManager.h"
#include "network/GameNetworkManager.h"
#include "platform/engine/Log.h"

BadgeManagerAsset BadgeManagerAsset::FromJson(const nlohmann::json& json, const std::string& file) {
    const auto fail = [&file](const std::string& problem) { return std::runtime_error("Asset " + file + ": " + problem); };
    BadgeManagerAsset asset;
    try {
        JsonHelper::FromJson(json, asset);
    } catch (const std::exception& e) {
        throw fail(e.what());
    }
    // Demands all six kinds; the loop after it refuses extra ones, so together they make the set
    // exact.
    for (const char* kind : kKinds) {
        const auto it = asset.Badges.find(kind);
        if (it == asset.Badges.end()) throw fail(std::string("Badges: no badge \"") + kind + "\"");
        if (const std::optional<std::string> problem = it->second.Problem())
            throw fail(std::string("Badges/") + kind + ": " + *problem);
    }
    for (const auto& [kind, badge] : asset.Badges) {
        // The strings are compared by content, because the searched value is a std::string and not
        // a bare pointer.
        if (std::find(kKinds.begin(), kKinds.end(), kind) == kKinds.end()) throw fail("Badges: no badge kind \"" + kind + "\"");
    }
    for (const std::string& kind : asset._badgeList) {
        if (std::find(kKinds.begin(), kKinds.end(), kind) == kKinds.end()) throw fail("_badgeList: no badge kind \"" + kind + "\"");
    }
    return asset;
}

void BadgeManager::OnEnable() {
    EventManager::RegisterHandler<EventPlayerKilled, &BadgeManager::OnPlayerKilled>(this);
    EventManager::RegisterHandler<EventNewPlayerDataUpdate, &BadgeManager::OnNewPlayerDataUpdate>(this);
}

void BadgeManager::OnDisable() {
    EventManager::UnregisterHandler<EventPlayerKilled>(this, &BadgeManager::OnPlayerKilled);
    EventManager::UnregisterHandler<EventNewPlayerDataUpdate>(this, &BadgeManager::OnNewPlayerDataUpdate);
}

void BadgeManager::Update() {
    if (_processing || m_queued == 0) return;
    const engine::Ref<Badge> next = _badgeQuenue[m_first];
    // Frees the slot's reference; the copy above keeps the badge for this call.
    _badgeQuenue[m_first].Reset();
    m_first = (m_first + 1) % kMaxQueued;
    --m_queued;
    Badge* badge = next.Get();
    // A missing badge is skipped without raising the flag, so the next Update goes on with the
    // following one.
    if (!badge) return;
    _processing = true;
    // Holds a checked reference, so a badge that ends after the manager is gone does nothing.
    badge->StartAnimation([self = engine::Ref<BadgeManager>(this)] {
        if (BadgeManager* manager = self.Get()) manager->_processing = false;
    });
}

void BadgeManager::OnPlayerKilled(EventPlayerKilled& message) {
    const PlayerKilldData kill = message.PlayerKillData();
    const int32_t local = GameNetworkManager::Instance().LocalPlayerID();
    // Any player's kill uses up first blood, but only a local killer gets the badge.
    if (_isFirstBlood) {
        if (kill.KillerID() == local) Queue(_firstBlood);
        _isFirstBlood = false;
    }
    // Comes before the streak code, so a kill of oneself counts as a death: even a first blood
    // badge queued just above is cleared.
    if (kill.VictimID() == local) {
        _killCount = 0;
        ClearQueue();
        for (const engine::Ref<Badge>& ref : _badgeList) {
            // Ending a playing badge also runs its callback, which lowers _processing and lets
            // later badges start.
            if (Badge* badge = ref.Get()) badge->EndAnimation();
        }
        return;
    }
    if (kill.KillerID() == local && kill.IsHeadShot()) Queue(_headShot);
    if (kill.KillerID() != local) return;
    // The switch uses the count before this kill: on the third kill since a death it is 2, which
    // queues _thirdKill. The first kill adds no streak badge.
    const int32_t before = _killCount;
    _killCount = before + 1;
    switch (before) {
        case 0: break;
        case 1: Queue(_secondKill); break;
        case 2: Queue(_thirdKill); break;
        case 3: Queue(_fourthKill); break;
        default: Queue(_fifthKill); break;
    }
}

void BadgeManager::OnNewPlayerDataUpdate(EventNewPlayerDataUpdate& /*message*/) {
    // Overwrites the local flag with the stored statistic, whatever kills have been seen here.
    _isFirstBlood = PlayerStatManager::Instance()->FirstKill;
}

void BadgeManager::Queue(const engine::Ref<Badge>& badge) {
    if (m_queued == kMaxQueued) {
        // Logged once per manager, since the flag is never lowered.
        if (!m_overflowLogged) {
            m_overflowLogged = true;
            engine::LogWarning("BadgeManager: more than " + std::to_string(kMaxQueued) + " badges waiting; the latest are dropped");
        }
        return;
    }
    // Wraps around the end: with m_first 14 and 3 waiting, the new badge goes to slot 17 % 16 = 1.
    _badgeQuenue[(m_first + m_queued) % kMaxQueued] = badge;
    ++m_queued;
}

void BadgeManager::ClearQueue() {
    for (engine::Ref<Badge>& badge : _badgeQuenue) badge.Reset();
    m_first = 0;
    m_queued = 0;
}
