#pragma once
// The gateway between the game and the game backend, as far as the records need it: the tables
// that the game reads while it runs (the backend records of the players met in the room, the
// weapon, skin and store catalog) and the skin lookup. A component of the loading scene; one
// instance lives for the whole run. The tables are filled by the catalog read and the room code,
// and readers get the stored objects, not copies.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/engine/Object.h"
#include "platform/engine/Script.h"

class BackendDataSettings;

namespace PlayerService::Data {

class CatalogSkinData;
class CatalogWeaponData;
class PlayerBackendData;
class StoreItemData;

class BackendDataManager : public engine::Script {
public:
    BackendDataManager();
    ~BackendDataManager() override;

    // The gateway, set when it is created (a later one replaces it); null before and after.
    static BackendDataManager* Instance() { return s_instance.Get(); }

    // Backend id of the logged-in local player; empty until the login sets it.
    static inline thread_local std::string LocalPlayerBackendID;

    const std::shared_ptr<BackendDataSettings>& Settings() const { return m_settings; }
    void SetSettings(std::shared_ptr<BackendDataSettings> settings);

    std::map<std::string, std::shared_ptr<PlayerBackendData>>& BackendDataList() { return m_backendDataList; }
    std::map<uint8_t, std::shared_ptr<CatalogWeaponData>>& WeaponCatalogItems() { return m_weaponCatalogItems; }
    std::map<uint8_t, std::map<uint8_t, std::shared_ptr<CatalogSkinData>>>& SkinCatalogItems() {
        return m_skinCatalogItems;
    }
    std::map<std::string, std::shared_ptr<StoreItemData>>& StoreItemDatas() { return m_storeItemDatas; }

    // The record stored under LocalPlayerBackendID; none before the room code stored it.
    std::shared_ptr<PlayerBackendData> LocalPlayerData() const;
    // Empties BackendDataList (the local player's own record too).
    void ClearDatas();
    // Whether a record was removed.
    bool RemoveBackendData(const std::string& backendId);
    // Adds an empty record for the id when there is none.
    void CheckDictionary(const std::string& backendId);

    // The catalog skin; the weapon's skin 0 when the index is unknown; none when the catalog has
    // no skins for the weapon.
    std::shared_ptr<CatalogSkinData> FindSkin(uint8_t weaponId, uint8_t skinIndex) const;
    // By skin item id: weapon id, "_", skin index. None (logged) for an id not of that form.
    std::shared_ptr<CatalogSkinData> FindSkin(const std::string& itemId) const;

protected:
    void Awake() override;

private:
    static inline thread_local engine::Ref<BackendDataManager> s_instance;

    std::shared_ptr<BackendDataSettings> m_settings;
    std::map<std::string, std::shared_ptr<PlayerBackendData>> m_backendDataList;
    std::map<uint8_t, std::shared_ptr<CatalogWeaponData>> m_weaponCatalogItems;
    std::map<uint8_t, std::map<uint8_t, std::shared_ptr<CatalogSkinData>>> m_skinCatalogItems;
    std::map<std::string, std::shared_ptr<StoreItemData>> m_storeItemDatas;
};

}  // namespace PlayerService::Data
