/*
 * Hands out player objects and team character models by player id and takes them back for reuse.
 * Idle objects sit in PlayerPool and CharacterPool, while SpawnedPlayers and SpawnedCharacters
 * record who holds what. Each Get call first returns what the player already holds, then takes an
 * idle object, and makes new copies from the templates when none fits. Init ties the returns to
 * the disconnect and team-join events until Destroy undoes it. The pool is filled either by
 * InitPool with scene objects or by CreatePool from prefabs.
 */
#include "match/CharacterPoolingManager.h"

#include <algorithm>

#include "core/EventManager.h"
#include "core/events/EventPlayerDisconnect.h"
#include "core/events/EventPlayerJoinTeam.h"
#include "network/GameNetworkManager.h"
#include "network/PlayerNetworkHandlerRealtime.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"

TeamCharacter::TeamCharacter(PlayerTeam team, engine::GameObject* character, std::string prefab)
    : Team(team), Character(character), Prefab(std::move(prefab)) {}

// Character stays null when there is no current world or the template names no prefab, so callers
// have to test it before they pool or use the copy.
TeamCharacter::TeamCharacter(const TeamCharacter& characterTemplate, engine::Transform* parent)
    : Team(characterTemplate.Team), Prefab(characterTemplate.Prefab) {
    engine::World* world = engine::World::Current();
    if (!world || Prefab.empty()) return;
    Character = world->Instantiate(Prefab, parent ? parent->Position() : glm::vec3(0.0f), glm::quat(1, 0, 0, 0), parent);
}

// The pools, the parents and m_registered keep their defaults, so the copy starts empty and hears
// no events until its own Init runs.
CharacterPoolingManager::CharacterPoolingManager(const CharacterPoolingManager& other)
    : _playerTemplate(other._playerTemplate),
      _playerTemplatePoolCount(other._playerTemplatePoolCount),
      _teamCharacters(other._teamCharacters),
      _teamCharacterPoolCount(other._teamCharacterPoolCount) {}

CharacterPoolingManager& CharacterPoolingManager::operator=(const CharacterPoolingManager& other) {
    // Without this check a self-assignment would run Destroy and lose track of the pooled and used
    // objects.
    if (this == &other) return *this;
    // Old objects belong to the old templates, so they are forgotten before the new ones arrive.
    // This also unregisters the handlers; Init has to be called again afterwards.
    Destroy();
    _playerTemplate = other._playerTemplate;
    _playerTemplatePoolCount = other._playerTemplatePoolCount;
    _teamCharacters = other._teamCharacters;
    _teamCharacterPoolCount = other._teamCharacterPoolCount;
    return *this;
}

CharacterPoolingManager::~CharacterPoolingManager() {
    // A pool dropped without Destroy must not stay on the bus.
    if (m_registered) Destroy();
}

// Adds to whatever the pools already hold and skips null entries. The objects are recorded as they
// are and not moved under the given parents here; that happens when they are returned.
void CharacterPoolingManager::InitPool(engine::Transform* poolParent, engine::Transform* playerParent,
                                       engine::Transform* characterParent,
                                       const std::vector<engine::GameObject*>& players,
                                       const std::vector<engine::GameObject*>* blueCharacters,
                                       const std::vector<engine::GameObject*>* redCharacters) {
    _poolParent = poolParent;
    _playerParent = playerParent;
    _characterPoolParent = characterParent;
    for (engine::GameObject* player : players)
        if (player) PlayerPool.emplace_back(player);
    if (blueCharacters && redCharacters) {
        for (engine::GameObject* blue : *blueCharacters)
            if (blue) CharacterPool.emplace_back(PlayerTeam::BlueTeam, blue);
        for (engine::GameObject* red : *redCharacters)
            if (red) CharacterPool.emplace_back(PlayerTeam::RedTeam, red);
    }
}

void CharacterPoolingManager::MakeParents() {
    // The root is created inactive, so whatever is parked beneath it is out of play without being
    // switched off itself.
    engine::GameObject* root = engine::GameObject::Create(kPoolParentName, nullptr, false);
    _poolParent = root->GetTransform();
    _playerParent = engine::GameObject::Create(kPlayersName, root->GetTransform())->GetTransform();
    _characterPoolParent = engine::GameObject::Create(kCharactersName, root->GetTransform())->GetTransform();
}

void CharacterPoolingManager::EnsureParents() {
    // A pool nobody filled still parks what it is given out of play.
    if (!_playerParent || !_characterPoolParent) MakeParents();
}

// The character count is per template, not a total: with a count of 5 and one Blue and one Red
// template, five rounds make ten models. A player copy that cannot be made is skipped, so the pool
// may start smaller than the count.
void CharacterPoolingManager::CreatePool() {
    MakeParents();
    for (int32_t i = 0; i < _playerTemplatePoolCount; ++i)
        if (engine::GameObject* copy = NewPlayerCopy()) PlayerPool.emplace_back(copy);
    for (int32_t i = 0; i < _teamCharacterPoolCount; ++i) AddOneOfEveryTemplate();
}

void CharacterPoolingManager::Init() {
    // A second call must not register the handlers twice, or one event would be handled twice.
    if (m_registered) return;
    EventManager::RegisterHandler<EventPlayerDisconnect>(this, &CharacterPoolingManager::OnPlayerDisconnect);
    EventManager::RegisterHandler<EventPlayerJoinTeam>(this, &CharacterPoolingManager::OnPlayerJoinTeam);
    m_registered = true;
}

void CharacterPoolingManager::Destroy() {
    PlayerPool.clear();
    CharacterPool.clear();
    SpawnedPlayers.clear();
    SpawnedCharacters.clear();
    if (m_registered) {
        EventManager::UnregisterHandler<EventPlayerDisconnect>(this, &CharacterPoolingManager::OnPlayerDisconnect);
        EventManager::UnregisterHandler<EventPlayerJoinTeam>(this, &CharacterPoolingManager::OnPlayerJoinTeam);
        m_registered = false;
    }
}

void CharacterPoolingManager::OnPlayerDisconnect(EventPlayerDisconnect& message) {
    ReturnBackToPool(message.PlayerDisconnectedData().PlayerActorId());
}

// A player who joins a team gives up the old avatar and model here, so the next Get calls start
// from a clean record with a model of the new team.
void CharacterPoolingManager::OnPlayerJoinTeam(EventPlayerJoinTeam& message) {
    ReturnBackToPool(message.PlayerJoinTeamData().PlayerID());
}

// Returns null, after logging, when there is no world or no template name. The copy is placed
// under the parking parent but not added to PlayerPool; the caller does that.
engine::GameObject* CharacterPoolingManager::NewPlayerCopy() {
    EnsureParents();
    engine::World* world = engine::World::Current();
    if (!world || _playerTemplate.empty()) {
        engine::LogError("The character pool has no player template");
        return nullptr;
    }
    engine::Transform* parent = _playerParent.Get();
    return world->Instantiate(_playerTemplate, parent ? parent->Position() : glm::vec3(0.0f), glm::quat(1, 0, 0, 0),
                              parent);
}

// The object must not be null. Parents are ensured first because a scene may have passed none to
// InitPool.
void CharacterPoolingManager::Park(engine::GameObject* object, bool isPlayer) {
    EnsureParents();
    object->GetTransform()->SetParent(isPlayer ? _playerParent.Get() : _characterPoolParent.Get(), false);
}

// A refill for one team also adds a model for the other teams' templates. Templates that yield no
// model are dropped, so this may add nothing.
void CharacterPoolingManager::AddOneOfEveryTemplate() {
    EnsureParents();
    for (const TeamCharacter& characterTemplate : _teamCharacters) {
        TeamCharacter copy(characterTemplate, _characterPoolParent.Get());
        if (copy.Character) CharacterPool.push_back(std::move(copy));
    }
}

// Suppose remote player 7 holds A and the idle list is B, C. A is parked at the back, giving B, C,
// A; then B is handed out and C, A stay idle. The local player instead gets the same object back.
// Null means no copy could be made.
engine::GameObject* CharacterPoolingManager::GetPlayerFromPool(int32_t playerId) {
    ReturnBackToPoolPlayer(playerId);
    if (playerId == GameNetworkManager::Instance().LocalPlayerID() && _localPlayerPoolObject) {
        engine::GameObject* object = _localPlayerPoolObject.Get();
        // The local player's object must not stay in the shared list as well, or a later call
        // could hand it to someone else.
        std::erase_if(PlayerPool, [object](const engine::Ref<engine::GameObject>& pooled) { return pooled.Get() == object; });
        object->GetTransform()->SetParent(nullptr);
        SpawnedPlayers[playerId] = object;
        return object;
    }
    // Objects the scene destroyed while idle are of no use any more.
    std::erase_if(PlayerPool, [](const engine::Ref<engine::GameObject>& pooled) { return !pooled; });
    if (PlayerPool.empty()) {
        engine::GameObject* copy = NewPlayerCopy();
        if (!copy) return nullptr;
        PlayerPool.emplace_back(copy);
    }
    engine::GameObject* object = PlayerPool.front().Get();
    SpawnedPlayers[playerId] = object;
    PlayerPool.erase(PlayerPool.begin());
    object->GetTransform()->SetParent(nullptr);
    return object;
}

// An id without a record is ignored. If the object itself has been destroyed, just the record is
// removed.
void CharacterPoolingManager::ReturnBackToPoolPlayer(int32_t playerId) {
    const auto it = SpawnedPlayers.find(playerId);
    if (it == SpawnedPlayers.end()) return;
    engine::GameObject* object = it->second.Get();
    const bool isLocal = playerId == GameNetworkManager::Instance().LocalPlayerID();
    if (object) {
        Park(object, true);
        // No call or stream for the old view reaches a parked object. The adapter stays on it (its
        // avatar holds it) and is bound to a view again when the object is next placed.
        if (auto* adapter = object->GetComponent<PlayerNetworkHandlerRealtime>()) adapter->SetViewId(0);
        // The local player's object is kept out of PlayerPool, so it waits for him and is not
        // given to another player.
        if (isLocal)
            _localPlayerPoolObject = object;
        else
            PlayerPool.emplace_back(object);
    }
    SpawnedPlayers.erase(it);
}

engine::GameObject* CharacterPoolingManager::GetCharacterFromPool(int32_t playerId, PlayerTeam team) {
    ReturnBackToPoolCharacter(playerId);
    if (team != PlayerTeam::BlueTeam && team != PlayerTeam::RedTeam) {
        // Never tracked: it does not come back to the pool.
        if (_teamCharacters.empty()) return nullptr;
        return TeamCharacter(_teamCharacters.front(), nullptr).Character.Get();
    }
    // Dropping destroyed models and refilling both invalidate iterators into CharacterPool, so the
    // search is run afresh each time.
    const auto findIdle = [this, team] {
        std::erase_if(CharacterPool, [](const TeamCharacter& idle) { return !idle.Character; });
        return std::find_if(CharacterPool.begin(), CharacterPool.end(),
                            [team](const TeamCharacter& idle) { return idle.Team == team; });
    };
    auto it = findIdle();
    if (it == CharacterPool.end()) {
        AddOneOfEveryTemplate();
        it = findIdle();
    }
    if (it == CharacterPool.end()) {
        // Refilling cannot help: no template of that team.
        engine::LogError(std::string("The character pool has no character of team ") + ToString(team));
        return nullptr;
    }
    // The entry is copied out first because the erase invalidates the iterator.
    TeamCharacter entry = *it;
    CharacterPool.erase(it);
    SpawnedCharacters[playerId] = entry;
    engine::GameObject* object = entry.Character.Get();
    object->GetTransform()->SetParent(nullptr);
    // A model may have been switched off while idle, so it is switched on here; GetPlayerFromPool
    // leaves the active state alone.
    object->SetActive(true);
    return object;
}

void CharacterPoolingManager::ReturnBackToPoolCharacter(int32_t playerId) {
    const auto it = SpawnedCharacters.find(playerId);
    // A model that has been destroyed is not put back, so the pool gains no dead reference from
    // here.
    if (it == SpawnedCharacters.end() || !it->second.Character) return;
    CharacterPool.push_back(it->second);
    Park(it->second.Character.Get(), false);
    SpawnedCharacters.erase(it);
}

// The two returns are independent: a player who has an avatar but no model yet, or the reverse, is
// handled by each half ignoring what it does not find.
void CharacterPoolingManager::ReturnBackToPool(int32_t playerId) {
    ReturnBackToPoolPlayer(playerId);
    ReturnBackToPoolCharacter(playerId);
}
