#include "backend/BackendDataManager.h"

#include <exception>
#include <utility>
#include <vector>

#include "backend/BackendDataSettings.h"
#include "backend/CatalogSkinData.h"
#include "backend/CatalogWeaponData.h"
#include "backend/Keys.h"
#include "backend/PlayerBackendData.h"
#include "backend/PlayerInventoryHelper.h"
#include "backend/StoreItemData.h"
#include "platform/engine/Log.h"

namespace PlayerService::Data {

BackendDataManager::BackendDataManager() = default;
BackendDataManager::~BackendDataManager() = default;

void BackendDataManager::Awake() {
    s_instance = this;
}

void BackendDataManager::SetSettings(std::shared_ptr<BackendDataSettings> settings) {
    m_settings = std::move(settings);
}

std::shared_ptr<PlayerBackendData> BackendDataManager::LocalPlayerData() const {
    const auto it = m_backendDataList.find(LocalPlayerBackendID);
    return it == m_backendDataList.end() ? nullptr : it->second;
}

void BackendDataManager::ClearDatas() {
    m_backendDataList.clear();
}

bool BackendDataManager::RemoveBackendData(const std::string& backendId) {
    return m_backendDataList.erase(backendId) > 0;
}

void BackendDataManager::CheckDictionary(const std::string& backendId) {
    if (!m_backendDataList.contains(backendId)) {
        m_backendDataList.emplace(backendId, std::make_shared<PlayerBackendData>(backendId));
    }
}

std::shared_ptr<CatalogSkinData> BackendDataManager::FindSkin(uint8_t weaponId, uint8_t skinIndex) const {
    const auto weapon = m_skinCatalogItems.find(weaponId);
    if (weapon == m_skinCatalogItems.end()) return nullptr;
    auto skin = weapon->second.find(skinIndex);
    if (skin == weapon->second.end()) skin = weapon->second.find(0);
    return skin == weapon->second.end() ? nullptr : skin->second;
}

std::shared_ptr<CatalogSkinData> BackendDataManager::FindSkin(const std::string& itemId) const {
    std::vector<uint8_t> parts;
    try {
        parts = Helper::PlayerInventoryHelper::SplitToByte(itemId, Keys::CatalogSkinDCustomData::SplitValue);
    } catch (const std::exception& e) {
        engine::LogError("Skin item id " + itemId + " is not a weapon id and a skin index: " + e.what());
        return nullptr;
    }
    if (parts.size() < 2) {
        engine::LogError("Skin item id " + itemId + " is not a weapon id and a skin index");
        return nullptr;
    }
    return FindSkin(parts[0], parts[1]);
}

}  // namespace PlayerService::Data
