// The write-behind pump of the local cache: sends the queued changes to the backend.
#include "backend/BackendDataManager.h"
#include "backend/BackendLocalLayer.h"
#include "backend/BackendStoreManager.h"
#include "backend/CloudScript.h"
#include "backend/RealtimeHelper.h"
#include "platform/engine/Log.h"

namespace PlayerService::Local {

using ::PlayerService::Data::BackendDataManager;
using ::PlayerService::Store::BackendStoreManager;

// One call is one pass: it sends what may go now and never waits. Answers only free a slot, so the
// next queued item goes out in a later pass.
void BackendLocalLayer::Update() { CheckCustomDataRequests(); }

// Weapon requests are serialized per weapon but run side by side across weapons: with two requests
// each for weapons 3 and 5, one pass sends the oldest of both, and each second one waits for its
// own weapon's answer. The range loop relies on ProcessRequest leaving _allRequestKeys unchanged.
void BackendLocalLayer::CheckCustomDataRequests() {
    for (const int32_t weaponId : _allRequestKeys) {
        if (!_processingRequests.contains(weaponId)) ProcessRequest(weaponId);
    }
    // The one flag covers custom data updates and mission rewards alike, so at most one of either
    // is under way. Weapon requests don't look at it.
    if (_isPlayerCustomDataUpdating) return;
    // Updates go before rewards. With two updates and one reward queued, the reward is sent only
    // after both updates have been answered.
    if (!_playerCustomDataUpdateRequestQueue.empty()) {
        SendPlayerCustomDataUpdate();
        return;
    }
    if (!_collectMissionRewardRequests.empty()) SendCollectMissionReward();
}

// Sends the oldest request of one weapon. The caller has to check _processingRequests first, since
// a second send would overwrite the entry of the one still unanswered.
void BackendLocalLayer::ProcessRequest(int32_t weaponId) {
    const auto queue = _allRequests.find(weaponId);
    if (queue == _allRequests.end() || queue->second.empty()) return;
    BackendDataManager* gateway = BackendDataManager::Instance();
    BackendStoreManager* store = BackendStoreManager::Instance();
    // Without the backend components the requests wait; taking one now would lose it.
    if (!gateway || !store) return;

    // The pointer is copied before pop_front destroys the queue's own, which keeps the request
    // alive for the casts below.
    std::shared_ptr<WeaponCustomDataRequest> request = queue->second.front();
    queue->second.pop_front();
    // The callbacks carry this Ref and test it before use, so an answer that finds it empty does
    // nothing.
    const engine::Ref<BackendLocalLayer> self(this);
    // RequestType alone decides the static_cast, so it must match the object's real type. Whatever
    // isn't a skin request is read as an UpgradeRequest; a further request type needs its own
    // branch.
    if (request->RequestType == WeaponCustomDataRequestType::SkinEquipRequest) {
        const auto& equip = static_cast<const SkinEquipRequest&>(*request);
        gateway->RequestEquipSkin(
            weaponId, equip.SkinId,
            [self](int32_t id, const std::string& code) {
                if (self) self->OnResultEquipSkin(id, code);
            },
            [self](int32_t id, const std::string& error) {
                if (self) self->OnErrorEquipSkin(id, error);
            });
    } else {
        const auto& upgrade = static_cast<const UpgradeRequest&>(*request);
        store->RequestUpgradeWeapon(
            weaponId, upgrade.CurrencyType,
            [self](int32_t id, const std::string& code) {
                if (self) self->OnResultUpgradeWeapon(id, code);
            },
            [self](int32_t id, const std::string& error) {
                if (self) self->OnErrorUpgradeWeapon(id, error);
            });
    }
    // This entry is what holds back the weapon's next request until an answer erases it.
    _processingRequests[weaponId] = std::move(request);
}

void BackendLocalLayer::OnResultEquipSkin(int32_t weaponId, const std::string& resultCode) {
    OnWeaponRequestAnswered("EquipSkin", weaponId, resultCode);
}

// The failed request has already left its queue, so it isn't sent again; erasing the entry lets
// the weapon's next one go.
void BackendLocalLayer::OnErrorEquipSkin(int32_t weaponId, const std::string& error) {
    _processingRequests.erase(weaponId);
    engine::LogError("OnErrorEquipSkin : " + error);
}

void BackendLocalLayer::OnResultUpgradeWeapon(int32_t weaponId, const std::string& resultCode) {
    OnWeaponRequestAnswered("UpgradeWeapon", weaponId, resultCode);
}

void BackendLocalLayer::OnErrorUpgradeWeapon(int32_t weaponId, const std::string& error) {
    _processingRequests.erase(weaponId);
    engine::LogError("OnErrorUpgradeWeapon : " + error);
}

// Common end of both weapon operations. The entry is erased before the code is examined, so a
// refusal frees the weapon just as a success does.
void BackendLocalLayer::OnWeaponRequestAnswered(const char* operation, int32_t weaponId, const std::string& resultCode) {
    Realtime::RealtimeHelper::IsDirty() = true;
    _processingRequests.erase(weaponId);
    if (resultCode == Data::CloudScript::FunctionResultCodes::Success) return;
    // A refusal: the player's data is read again, which undoes the change here.
    engine::LogError(std::string(operation) + ": the backend refused the change of weapon " + std::to_string(weaponId) +
                     " with code " + resultCode + "; reading the player's data again");
    BackendDataManager* gateway = BackendDataManager::Instance();
    if (!gateway) return;
    // This callback uses no member, so unlike the others it needs no Ref to the layer.
    gateway->RequestLocalPlayerData(nullptr, [](const std::string& error) {
        engine::LogError("Reading the player's data after a refused change failed: " + error);
    });
}

void BackendLocalLayer::SendPlayerCustomDataUpdate() {
    BackendDataManager* gateway = BackendDataManager::Instance();
    // Tested before the flag is set: returning with it set would stop updates and rewards for
    // good, as no answer would come to clear it. The request also stays queued.
    if (!gateway) return;
    _isPlayerCustomDataUpdating = true;
    PlayerCustomDataUpdateRequest request = std::move(_playerCustomDataUpdateRequestQueue.front());
    _playerCustomDataUpdateRequestQueue.pop_front();
    const engine::Ref<BackendLocalLayer> self(this);
    gateway->RequestUpdatePlayerCustomData(
        *request.Data,
        [self](const std::string& version) {
            if (self) self->OnResultPlayerCustomDataUpdate(version);
        },
        [self](const std::string& error) {
            if (self) self->OnErrorPlayerCustomDataUpdate(error);
        });
}

void BackendLocalLayer::OnResultPlayerCustomDataUpdate(const std::string& /*dataVersion*/) {
    Realtime::RealtimeHelper::IsDirty() = true;
    _isPlayerCustomDataUpdating = false;
}

// Clearing the flag on failure too keeps one failed update from blocking those behind it.
void BackendLocalLayer::OnErrorPlayerCustomDataUpdate(const std::string& error) {
    _isPlayerCustomDataUpdating = false;
    // Dropped, not retried: the next read of the player's data brings the backend's values back.
    engine::LogError("OnErrorPlayerCustomDataUpdate : " + error);
}

// Takes the same slot as a custom data update, hence the same order: gateway test, flag, then
// removal from the queue.
void BackendLocalLayer::SendCollectMissionReward() {
    BackendDataManager* gateway = BackendDataManager::Instance();
    if (!gateway) return;
    _isPlayerCustomDataUpdating = true;
    const CollectMissionRewardRequest request = std::move(_collectMissionRewardRequests.front());
    _collectMissionRewardRequests.pop_front();
    const engine::Ref<BackendLocalLayer> self(this);
    gateway->RequestCollectMissionReward(
        request.Mission.RewardCollectId, request.Mission.MissionType, request.Mission.MissionStep,
        request.RewardedVideo,
        [self](const std::optional<std::string>& result) {
            if (self) self->OnResultCollectMissionReward(result);
        },
        [self](const std::string& error) {
            if (self) self->OnErrorCollectMissionReward(error);
        });
}

// Only the fact of an answer matters here: it frees the slot for the next update or reward.
void BackendLocalLayer::OnResultCollectMissionReward(const std::optional<std::string>& /*result*/) {
    _isPlayerCustomDataUpdating = false;
}

// The reward request was removed when it was sent, so a failure ends it and the queue moves on.
void BackendLocalLayer::OnErrorCollectMissionReward(const std::string& error) {
    _isPlayerCustomDataUpdating = false;
    engine::LogError("obj : " + error);
}

}  // namespace PlayerService::Local
