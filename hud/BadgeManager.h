#pragma once
// The kill badges of the match screen. When the local player kills it queues first blood (the
// match's first kill), the headshot badge and the streak badge of his 2nd, 3rd, 4th and 5th or
// later kill since his last death, and plays them one at a time. His death empties the queue and
// stops the badges of _badgeList.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "hud/Badge.h"
#include "platform/engine/Object.h"
#include "platform/engine/Script.h"

class EventNewPlayerDataUpdate;
class EventPlayerKilled;

// The authored badges: one per kind ("_firstBlood", "_headShot", "_secondKill", "_thirdKill",
// "_fourthKill", "_fifthKill") and the kinds a death stops.
struct BadgeManagerAsset {
    static constexpr const char* kFile = "hud/Badges.json";
    static constexpr std::array<const char*, 6> kKinds{"_firstBlood", "_headShot",  "_secondKill",
                                                       "_thirdKill",  "_fourthKill", "_fifthKill"};

    std::map<std::string, BadgeAsset> Badges;
    std::vector<std::string> _badgeList;
    static auto JsonFields() {
        return JsonHelper::Fields(JsonHelper::Field("Badges", &BadgeManagerAsset::Badges),
                                  JsonHelper::Field("_badgeList", &BadgeManagerAsset::_badgeList));
    }
    // Reads and checks the asset. Throws std::runtime_error naming the file, the badge and the
    // field: a missing or unknown kind, a clip that does not play or never ends.
    static BadgeManagerAsset FromJson(const nlohmann::json& json, const std::string& file);
};

class BadgeManager : public engine::Script {
public:
    // More waiting badges than this (a burst of kills during one badge) are dropped.
    static constexpr size_t kMaxQueued = 16;

    engine::Ref<Badge> _firstBlood;
    engine::Ref<Badge> _headShot;
    engine::Ref<Badge> _secondKill;
    engine::Ref<Badge> _thirdKill;
    engine::Ref<Badge> _fourthKill;
    engine::Ref<Badge> _fifthKill;
    std::vector<engine::Ref<Badge>> _badgeList;

    bool Processing() const { return _processing; }
    size_t QueuedCount() const { return m_queued; }
    bool IsFirstBlood() const { return _isFirstBlood; }
    int32_t KillCount() const { return _killCount; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void OnPlayerKilled(EventPlayerKilled& message);
    void OnNewPlayerDataUpdate(EventNewPlayerDataUpdate& message);
    void Queue(const engine::Ref<Badge>& badge);
    void ClearQueue();

    // _badgeQuenue, a ring of kMaxQueued.
    std::array<engine::Ref<Badge>, kMaxQueued> _badgeQuenue;
    size_t m_first = 0;
    size_t m_queued = 0;
    bool m_overflowLogged = false;
    bool _processing = false;
    bool _isFirstBlood = true;
    int32_t _killCount = 0;
};
