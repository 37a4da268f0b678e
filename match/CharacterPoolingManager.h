#pragma once
// The pool of player objects (the avatar with its network body) and of team character models (the
// visible body) of one match. Idle objects are parked under the pool's parents; an object in use
// has no parent. An asset held by the mode's spawn manager and copied with it for each match.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/GameEnums.h"
#include "platform/engine/Object.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

class EventPlayerDisconnect;
class EventPlayerJoinTeam;

// A character model with its team. A template names the prefab a copy is made from; a pooled
// model also keeps the prefab it was copied from.
struct TeamCharacter {
    TeamCharacter() = default;
    TeamCharacter(PlayerTeam team, engine::GameObject* character, std::string prefab = {});
    // A new copy of the template's character under parent, on the template's team.
    TeamCharacter(const TeamCharacter& characterTemplate, engine::Transform* parent);

    PlayerTeam Team = PlayerTeam::None;
    engine::Ref<engine::GameObject> Character;
    std::string Prefab;
};

class CharacterPoolingManager {
public:
    static constexpr const char* kTypeName = "CharacterPoolingManager";
    static constexpr const char* kPoolParentName = "Character Pooling Parent";
    static constexpr const char* kPlayersName = "Players";
    static constexpr const char* kCharactersName = "Characters";

    CharacterPoolingManager() = default;
    // A copy takes the templates and counts, never the pooled objects or the bus registration.
    CharacterPoolingManager(const CharacterPoolingManager& other);
    CharacterPoolingManager& operator=(const CharacterPoolingManager& other);
    ~CharacterPoolingManager();

    // Pools objects placed in the match scene; the character arrays count only when both are given.
    void InitPool(engine::Transform* poolParent, engine::Transform* playerParent, engine::Transform* characterParent,
                  const std::vector<engine::GameObject*>& players,
                  const std::vector<engine::GameObject*>* blueCharacters = nullptr,
                  const std::vector<engine::GameObject*>* redCharacters = nullptr);
    // Builds the pool from the templates under a new inactive "Character Pooling Parent".
    void CreatePool();
    // Leaving the room or changing team gives the player's objects back.
    void Init();
    // Forgets every pooled and used object (the scene keeps them) and leaves the bus.
    void Destroy();

    // A player object for the player; the first object given back by the local player stays his.
    engine::GameObject* GetPlayerFromPool(int32_t playerId);
    void ReturnBackToPoolPlayer(int32_t playerId);
    // A character model of the team for the player; none when no template of that team exists.
    engine::GameObject* GetCharacterFromPool(int32_t playerId, PlayerTeam team);
    void ReturnBackToPoolCharacter(int32_t playerId);
    void ReturnBackToPool(int32_t playerId);

    // Authored.
    std::string _playerTemplate;  // prefab name
    int32_t _playerTemplatePoolCount = 10;
    std::vector<TeamCharacter> _teamCharacters;
    int32_t _teamCharacterPoolCount = 5;

    std::vector<engine::Ref<engine::GameObject>> PlayerPool;
    std::vector<TeamCharacter> CharacterPool;
    std::map<int32_t, engine::Ref<engine::GameObject>> SpawnedPlayers;
    engine::Ref<engine::GameObject> _localPlayerPoolObject;
    std::map<int32_t, TeamCharacter> SpawnedCharacters;
    engine::Ref<engine::Transform> _poolParent;
    engine::Ref<engine::Transform> _playerParent;
    engine::Ref<engine::Transform> _characterPoolParent;

private:
    void OnPlayerDisconnect(EventPlayerDisconnect& message);
    void OnPlayerJoinTeam(EventPlayerJoinTeam& message);
    void MakeParents();
    void EnsureParents();
    engine::GameObject* NewPlayerCopy();
    void Park(engine::GameObject* object, bool isPlayer);
    void AddOneOfEveryTemplate();

    bool m_registered = false;  // never copied
};
