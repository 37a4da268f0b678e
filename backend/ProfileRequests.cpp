/*
 * Passes profile reads and writes to the backend gateway, with different failure handling: a
 * failed read goes to the caller, while a failed write is kept here and sent again. The serialized
 * text is shared by the attempts, so the caller's profile may change or go away after the upload
 * call.
 */
#include "backend/ProfileRequests.h"

#include <memory>
#include <optional>
#include <utility>

#include "backend/BackendDataManager.h"
#include "backend/Keys.h"
#include "backend/RetryBackoff.h"
#include "platform/engine/Log.h"

namespace PlayerService::Data {

namespace {

// One write attempt; failures counts those that failed before it. The first failure waits
// Delay(1), the second Delay(2), and a success ends the chain.
void SendProfile(std::shared_ptr<const std::string> text, int32_t failures) {
    BackendDataManager* gateway = BackendDataManager::Instance();
    if (!gateway) {
        engine::LogError("ProfileData not written: no backend gateway");
        return;
    }
    const engine::Ref<BackendDataManager> self(gateway);
    gateway->RequestUpdatePlayerCustomData(
        Keys::PlayerCustomData::ProfileData, *text, nullptr,
        [self, text, failures](const std::string& error) {
            // Logged once per outage, not once per retry.
            if (failures == 0) engine::LogError("ProfileData write failed, retrying: " + error);
            // Without a gateway there is nothing to schedule the next attempt, so the retries end
            // here.
            if (!self) return;
            self->InvokeAfter(RetryBackoff::Delay(failures + 1), [text, failures] { SendProfile(text, failures + 1); });
        },
        platform::backend::UserDataPermission::Public);
}

}  // namespace

void RequestPlayerProfile(const std::string& backendId, std::function<void(const std::string&)> onResult,
                          std::function<void(const std::string&)> onError) {
    BackendDataManager* gateway = BackendDataManager::Instance();
    if (!gateway) {
        if (onError) onError("no backend gateway");
        return;
    }
    gateway->RequestGetPlayerCustomData(
        backendId, Keys::PlayerCustomData::ProfileData,
        [onResult = std::move(onResult)](const std::optional<std::string>& value) {
            // A player without a stored value gives "", which DeserializeProfileData turns into a
            // new profile.
            if (onResult) onResult(value.value_or(std::string()));
        },
        std::move(onError));
}

void UploadLocalPlayerProfile(const ProfileData& profile) {
    SendProfile(std::make_shared<const std::string>(JsonHelper::Serialize(profile)), 0);
}

}  // namespace PlayerService::Data
