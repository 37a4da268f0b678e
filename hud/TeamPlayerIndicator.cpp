/*
 * Turns match events into state changes of single icons, all held in one vector that RangeOf
 * splits into a Blue and a Red part. Start makes the icons; UpdateStates rewrites both parts from
 * a full list of player states, while the other handlers change one or two slots. Each of these
 * picks its slot at the edge of a run of equal states, from the front or from the back, so that
 * living, dead and empty slots do not mix. A joining player enters as dead, and his spawn then
 * turns a dead slot into a living one.
 */
#include "hud/TeamPlayerIndicator.h"

#include <algorithm>
#include <utility>

#include <glm/vec3.hpp>
#include <glm/gtc/quaternion.hpp>

#include "core/EventManager.h"
#include "core/events/EventNewPlayerDataUpdate.h"
#include "core/events/EventPlayerDisconnect.h"
#include "core/events/EventPlayerJoinTeam.h"
#include "core/events/EventPlayerSpawn.h"
#include "match/EventPlayerKilled.h"
#include "match/InGameController.h"
#include "match/modes/DefuseGameMode.h"
#include "network/GameNetworkManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/ui/Image.h"

namespace {

// Keeps players without a side away from RangeOf, which answers with the Red slots for them.
bool IsPlayTeam(PlayerTeam team) { return team == PlayerTeam::BlueTeam || team == PlayerTeam::RedTeam; }

}  // namespace

// ---- one icon

TeamPlayerIndicatorImage::TeamPlayerIndicatorImage(engine::Ref<ui::Image> image, ::PlayerTeam team, ::PlayerState state)
    : Image(std::move(image)), PlayerTeam(team) {
    // Goes through SetState so that the icon's object matches the state from the start.
    SetState(state, glm::vec4(0.0f));
}

void TeamPlayerIndicatorImage::SetState(::PlayerState state, const glm::vec4& colour) {
    // A slot without an image still records its state, so searches and counts work the same for
    // it.
    if (ui::Image* image = Image.Get()) {
        image->GetGameObject()->SetActive(state != ::PlayerState::Disabled);
        image->SetColor(colour);
    }
    PlayerState = state;
}

// ---- the strips

void TeamPlayerIndicator::OnEnable() {
    // The flag keeps adding and removing the handlers in pairs, even when either call comes twice
    // in a row.
    if (m_registered) return;
    EventManager::RegisterHandler<EventNewPlayerDataUpdate, &TeamPlayerIndicator::OnNewPlayerDataUpdate>(this);
    EventManager::RegisterHandler<EventPlayerJoinTeam, &TeamPlayerIndicator::OnPlayerJoinTeam>(this);
    EventManager::RegisterHandler<EventPlayerKilled, &TeamPlayerIndicator::OnPlayerKilled>(this);
    EventManager::RegisterHandler<EventPlayerSpawn, &TeamPlayerIndicator::OnPlayerSpawn>(this);
    EventManager::RegisterHandler<EventPlayerDisconnect, &TeamPlayerIndicator::OnPlayerDisconnect>(this);
    m_registered = true;
}

void TeamPlayerIndicator::OnDisable() {
    if (!m_registered) return;
    EventManager::UnregisterHandler<EventNewPlayerDataUpdate>(this, &TeamPlayerIndicator::OnNewPlayerDataUpdate);
    EventManager::UnregisterHandler<EventPlayerJoinTeam>(this, &TeamPlayerIndicator::OnPlayerJoinTeam);
    EventManager::UnregisterHandler<EventPlayerKilled>(this, &TeamPlayerIndicator::OnPlayerKilled);
    EventManager::UnregisterHandler<EventPlayerSpawn>(this, &TeamPlayerIndicator::OnPlayerSpawn);
    EventManager::UnregisterHandler<EventPlayerDisconnect>(this, &TeamPlayerIndicator::OnPlayerDisconnect);
    m_registered = false;
}

void TeamPlayerIndicator::Start() {
    InGameController* controller = InGameController::TryInstance();
    // Also true when there is no current mode, since the cast of a null pointer gives null.
    if (!controller || !dynamic_cast<DefuseGameMode*>(controller->CurrentGameMode())) {
        engine::Destroy(this);
        return;
    }
    // A negative count becomes 0; cast to size_t for the reserve below, it would turn into a huge
    // number.
    _maxPlayers = std::max(GameNetworkManager::Instance().GetRoomMaxPlayerCount(), 0);
    // Rounds down, and Red takes the odd slot: a room for 9 has 4 Blue slots and 5 Red ones.
    _maxTeamPlayers = _maxPlayers / 2;
    engine::World& world = engine::World::Get();
    // Blue icons are gathered apart so they can go in front in reverse. In a room for 4 the icons
    // are made as b0, b1, r0, r1 and end up as b1, b0, r0, r1.
    std::vector<TeamPlayerIndicatorImage> blue;
    _teamImages.clear();
    _teamImages.reserve(static_cast<size_t>(_maxPlayers));
    for (int32_t i = 0; i < _maxPlayers; ++i) {
        const bool isBlue = i < _maxTeamPlayers;
        engine::Transform* parent = isBlue ? TeamAPanel.Get() : TeamBPanel.Get();
        engine::GameObject* icon = world.Instantiate(ImageTemplate, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), parent);
        ui::Image* image = icon ? icon->GetComponent<ui::Image>() : nullptr;
        // The slot is made all the same, so the ranges keep their size.
        if (!image) engine::LogError("TeamPlayerIndicator: the icon template \"" + ImageTemplate + "\" makes no image");
        TeamPlayerIndicatorImage made(image, isBlue ? PlayerTeam::BlueTeam : PlayerTeam::RedTeam, PlayerState::Disabled);
        (isBlue ? blue : _teamImages).push_back(std::move(made));
    }
    // Slot 0 is the last Blue icon made: the Blue strip fills from its far end, the Red one from its first.
    _teamImages.insert(_teamImages.begin(), blue.rbegin(), blue.rend());
}

void TeamPlayerIndicator::SetUI(bool state) {
    for (const engine::Ref<engine::Transform>& panel : {TeamAPanel, TeamBPanel}) {
        if (engine::Transform* strip = panel.Get()) strip->GetGameObject()->SetActive(state);
    }
}

bool TeamPlayerIndicator::StripsShown() const {
    const engine::Transform* a = TeamAPanel.Get();
    const engine::Transform* b = TeamBPanel.Get();
    return a && b && a->GetGameObject()->ActiveSelf() && b->GetGameObject()->ActiveSelf();
}

// Every team but Blue gets the Terrorist colour.
const glm::vec4& TeamPlayerIndicator::GetTeamColor(PlayerTeam team) const {
    return team == PlayerTeam::BlueTeam ? CounterTerroristColor : TerroristColor;
}

TeamPlayerIndicator::Range TeamPlayerIndicator::RangeOf(PlayerTeam team) const {
    // Bounded by the icons that exist: before Start has made them both ranges are empty, and the
    // handlers find no slot to change. With 10 icons Blue has 0 to 4 and Red 5 to 9.
    const auto slots = static_cast<int32_t>(_teamImages.size());
    if (team == PlayerTeam::BlueTeam) return {0, std::min(_maxTeamPlayers, slots)};
    return {std::min(_maxTeamPlayers, slots), slots};
}

void TeamPlayerIndicator::UpdateStates(const std::vector<PlayerStateData>& states) {
    using State = PlayerStateData::State;
    const Range blue = RangeOf(PlayerTeam::BlueTeam);
    const Range red = RangeOf(PlayerTeam::RedTeam);
    int32_t nextBlue = blue.first;
    int32_t nextRed = red.first;
    int32_t blueDead = 0;
    int32_t redDead = 0;
    for (const PlayerStateData& entry : states) {
        if (entry.PlayerState == State::Alive) {
            // Living players past a team's slots have no icon.
            int32_t& next = entry.PlayerTeam == PlayerTeam::BlueTeam ? nextBlue : nextRed;
            const Range& range = entry.PlayerTeam == PlayerTeam::BlueTeam ? blue : red;
            // Living players take slots from the front as they come; the dead are only counted
            // here, because their place is known once all the living are in.
            if (next < range.end) _teamImages[static_cast<size_t>(next++)].SetState(PlayerState::Alive, GetTeamColor(entry.PlayerTeam));
        } else if (entry.PlayerState == State::Dead) {
            if (entry.PlayerTeam == PlayerTeam::BlueTeam) ++blueDead;
            if (entry.PlayerTeam == PlayerTeam::RedTeam) ++redDead;
        }
    }
    // Takes the rest of a strip from the first slot the living left free. With 5 Blue slots, 2
    // living and 1 dead, slot 2 turns dead and slots 3 and 4 go off. Dead players past the last
    // slot are not shown.
    const auto fill = [this](int32_t from, const Range& range, int32_t dead) {
        for (int32_t i = from; i < range.end; ++i, --dead) {
            if (dead > 0) _teamImages[static_cast<size_t>(i)].SetState(PlayerState::Dead, DeadColor);
            else _teamImages[static_cast<size_t>(i)].SetState(PlayerState::Disabled, glm::vec4(0.0f));
        }
    };
    fill(nextBlue, blue, blueDead);
    fill(nextRed, red, redDead);
}

void TeamPlayerIndicator::Kill(PlayerTeam team) {
    const Range range = RangeOf(team);
    // Takes the last living slot, next to the dead ones. Changing an earlier one would leave a
    // dead icon between living ones. With nobody alive nothing changes.
    for (int32_t i = range.end - 1; i >= range.first; --i) {
        TeamPlayerIndicatorImage& slot = _teamImages[static_cast<size_t>(i)];
        if (slot.PlayerState == PlayerState::Alive) {
            slot.SetState(PlayerState::Dead, DeadColor);
            return;
        }
    }
}

void TeamPlayerIndicator::Leave(PlayerTeam team, bool wasDead) {
    // Someone joining his first team has no old one; without this check he would empty a Red slot.
    if (!IsPlayTeam(team)) return;
    // A living leaver passes through dead, so the search below finds a slot to empty: Alive,
    // Alive, Dead becomes Alive, Dead, Dead and then Alive, Dead, Disabled. That is one living
    // player fewer and the same number of dead.
    if (!wasDead) Kill(team);
    const Range range = RangeOf(team);
    for (int32_t i = range.end - 1; i >= range.first; --i) {
        TeamPlayerIndicatorImage& slot = _teamImages[static_cast<size_t>(i)];
        if (slot.PlayerState == PlayerState::Dead) {
            slot.SetState(PlayerState::Disabled, glm::vec4(0.0f));
            return;
        }
    }
}

engine::Routine TeamPlayerIndicator::SpawnAtEndOfFrame(PlayerTeam team) {
    // Lets the other events of the frame change the strips first, such as a join that adds the
    // dead slot this search needs.
    co_await engine::WaitForEndOfFrame();
    const Range range = RangeOf(team);
    for (int32_t i = range.first; i < range.end; ++i) {
        TeamPlayerIndicatorImage& slot = _teamImages[static_cast<size_t>(i)];
        // The first dead slot borders on the living ones, so their run grows by one. If no slot is
        // dead, for instance because UpdateStates already counted him as living, nothing changes.
        if (slot.PlayerState == PlayerState::Dead) {
            slot.SetState(PlayerState::Alive, GetTeamColor(team));
            co_return;
        }
    }
}

void TeamPlayerIndicator::OnNewPlayerDataUpdate(EventNewPlayerDataUpdate& /*message*/) {
    UpdateStates(PlayerStatManager::Instance()->GetPlayerStates());
}

void TeamPlayerIndicator::OnPlayerJoinTeam(EventPlayerJoinTeam& message) {
    const PlayerJoinTeamData data = message.PlayerJoinTeamData();
    if (const PlayerStats* record = PlayerStatManager::Instance()->TryFind(data.PlayerID())) {
        // Empties his slot in the old team before the new one is searched. Leave asks whether he
        // was dead, hence the negation.
        Leave(record->PlayerOldTeam, !record->WasAliveBeforeChangingTeam);
    }
    const Range range = RangeOf(data.TargetTeam());
    for (int32_t i = range.first; i < range.end; ++i) {
        TeamPlayerIndicatorImage& slot = _teamImages[static_cast<size_t>(i)];
        // The first empty slot follows the dead ones, so the order holds. A full strip stays as it
        // is.
        if (slot.PlayerState == PlayerState::Disabled) {
            slot.SetState(PlayerState::Dead, DeadColor);
            return;
        }
    }
}

void TeamPlayerIndicator::OnPlayerKilled(EventPlayerKilled& message) { Kill(message.PlayerKillData().VictimTeam()); }

void TeamPlayerIndicator::OnPlayerSpawn(EventPlayerSpawn& message) {
    const PlayerStats* record = PlayerStatManager::Instance()->TryFind(message.PlayerSpawnData().PlayerID());
    if (!record) return;
    // The team is handed over by value now, so a team change later in the frame does not alter
    // which strip is searched.
    StartRoutine(SpawnAtEndOfFrame(record->PlayerTeamValue()));
}

void TeamPlayerIndicator::OnPlayerDisconnect(EventPlayerDisconnect& message) {
    const PlayerDisconnectedData data = message.PlayerDisconnectedData();
    // Team and state come from the message, so this does not depend on the leaver still having a
    // record.
    Leave(data.PlayerTeam(), data.IsDead());
}
