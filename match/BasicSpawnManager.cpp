/*
 * Holds arriving player buffers until EventNewPlayerDataUpdate opens the gate, then places them in
 * order; later buffers are placed at once. Init has to run first, as it closes the gate, empties
 * the queue and registers the handler, and Destroy undoes the registration. Each step also reports
 * loading progress through EventManager.
 */
#include "match/BasicSpawnManager.h"

#include "combat/FPSMouseLook.h"
#include "core/EventManager.h"
#include "core/events/EventLoadingProgress.h"
#include "core/events/EventNewPlayerDataUpdate.h"
#include "match/CharacterPoolingManager.h"
#include "network/GameNetworkManager.h"
#include "network/PlayerNetwork.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

namespace {
constexpr float kLinkingProgress = 5.0f;
constexpr float kInstantiatingProgress = 10.0f;
}  // namespace

// A copy starts unregistered, with the gate closed and the queue empty. The registration belongs
// to the other object's address, so the copy needs its own Init.
BasicSpawnManager::BasicSpawnManager(const BasicSpawnManager& other)
    : SpawnManagerBase(other), _loadingPercent(other._loadingPercent) {}

BasicSpawnManager& BasicSpawnManager::operator=(const BasicSpawnManager& other) {
    if (this == &other) return *this;
    // Runs before the base is assigned, so the pooling manager held until now is the one shut down
    // and this object's handler is removed. Init is needed again afterwards.
    Destroy();
    SpawnManagerBase::operator=(other);
    _loadingPercent = other._loadingPercent;
    _playerSpawnBuffers.clear();
    return *this;
}

BasicSpawnManager::~BasicSpawnManager() {
    if (m_registered) Destroy();
}

std::shared_ptr<SpawnManagerBase> BasicSpawnManager::Clone() const { return std::make_shared<BasicSpawnManager>(*this); }

void BasicSpawnManager::Init() {
    if (CharacterPoolingManager) CharacterPoolingManager->Init();
    _playerSpawnBuffers.clear();
    _canPlayersSpawn = false;
    // Init may be repeated: the gate and the queue are reset each time, but the handler is
    // registered once.
    if (!m_registered) {
        EventManager::RegisterHandler<EventNewPlayerDataUpdate, &BasicSpawnManager::OnNewPlayerDataUpdate>(this);
        m_registered = true;
    }
}

void BasicSpawnManager::Destroy() {
    _canPlayersSpawn = false;
    if (CharacterPoolingManager) CharacterPoolingManager->Destroy();
    if (m_registered) {
        EventManager::UnregisterHandler<EventNewPlayerDataUpdate>(this, &BasicSpawnManager::OnNewPlayerDataUpdate);
        m_registered = false;
    }
}

void BasicSpawnManager::AddPlayerSpawnBuffer(PlayerSpawnBuffer buffer) {
    if (_canPlayersSpawn)
        SpawnPlayer(buffer);
    else
        _playerSpawnBuffers.push_back(buffer);
    EventManager::Send(EventLoadingProgress::Create(LoadingProgressType::LinkingDatas, kLinkingProgress));
}

void BasicSpawnManager::OnNewPlayerDataUpdate(EventNewPlayerDataUpdate& /*message*/) {
    // Opened before the loop, so a buffer added while the held ones are being placed is spawned
    // directly and does not wait in a queue nobody would drain.
    _canPlayersSpawn = true;
    // Placing may send messages whose handlers add buffers; walk a copy.
    const std::vector<PlayerSpawnBuffer> buffers = std::move(_playerSpawnBuffers);
    // A moved-from vector is valid but its content is unspecified; clearing makes it surely empty.
    _playerSpawnBuffers.clear();
    for (const PlayerSpawnBuffer& buffer : buffers) SpawnPlayer(buffer);
    EventManager::Send(EventLoadingProgress::Create(LoadingProgressType::LinkingDatas, _loadingPercent));
}

void BasicSpawnManager::SpawnPlayer(const PlayerSpawnBuffer& buffer) {
    GameNetworkManager& session = GameNetworkManager::Instance();
    // A player who left meanwhile gets no avatar.
    if (CharacterPoolingManager && session.IsNetworkPlayerExist(buffer.PlayerId)) {
        if (engine::GameObject* object = CharacterPoolingManager->GetPlayerFromPool(buffer.PlayerId)) {
            object->GetTransform()->SetPosition(buffer.Position);
            object->GetTransform()->SetRotation(buffer.Rotation);
            if (FPSMouseLook* look = object->GetComponent<FPSMouseLook>()) look->ResetAxis(buffer.Rotation);
            session.SetPlayerNetworkSettings(object, buffer.ViewId, buffer.PlayerId);
        }
    }
    // Sent even when the player has left or the pool gave no object, so the progress report does
    // not depend on a successful placement.
    EventManager::Send(EventLoadingProgress::Create(LoadingProgressType::CharacterInstantiating, kInstantiatingProgress));
}
