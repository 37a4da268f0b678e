/*
 * Keeps the local player's data in memory, applies each change to it at once and queues what the
 * backend has to be told. A refresh overwrites the fields from a backend record but leaves the
 * queues alone. Purchases, equips and claims check their conditions first, then change the fields,
 * then queue a request. Match results run through experience, level-ups and currency in that
 * order, because level rewards are paid on the way. Changes to balances and chests are announced
 * through one update event, which listeners answer by reading the fields again.
 */
#include "backend/BackendLocalLayer.h"
#include "core/GameSettings.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <sstream>

#include "backend/CatalogSkinData.h"
#include "backend/CatalogWeaponData.h"
#include "backend/ChestData.h"
#include "backend/EarnType.h"
#include "backend/Keys.h"
#include "backend/PlayerBackendData.h"
#include "backend/PlayerWeaponData.h"
#include "backend/RealtimeHelper.h"
#include "combat/WeaponData.h"
#include "combat/WeaponSkinData.h"
#include "core/EventManager.h"
#include "core/Ruvelle_Library.h"
#include "core/events/EventEarnVirtualCurrency.h"
#include "core/events/EventLocalLayerDataUpdate.h"
#include "core/events/EventPlayerLevelUp.h"
#include "match/EloSettings.h"
#include "match/MatchEndSettings.h"
#include "match/PlayerStatManager.h"
#include "menu/LevelSystem.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"

namespace PlayerService::Local {

namespace {

constexpr const char* kOneTimeOfferPurchasesKey = "OneTimeOfferPurhcases";
constexpr const char* kStandardChest = "StandardChest";
constexpr const char* kPremiumChest = "PremiumChest";
constexpr int32_t kEloFlagThreshold = 2400;

std::vector<std::string> SplitAtComma(const std::string& text) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, ',')) parts.push_back(part);
    // getline yields no empty piece after a final comma, so it is added here: "a,b," gives three
    // parts and "a,b" two, while an empty text gives none. The refresh compares these part counts.
    if (!text.empty() && text.back() == ',') parts.emplace_back();
    return parts;
}

}  // namespace

BackendLocalLayer::BackendLocalLayer() = default;
BackendLocalLayer::~BackendLocalLayer() = default;

void BackendLocalLayer::Awake() { InitSingleton(this, true); }

void BackendLocalLayer::SetDisplayName(std::string value) {
    _displayName = std::move(value);
    Realtime::RealtimeHelper::IsDirty() = true;
}

void BackendLocalLayer::SetElo(int32_t value) {
    _elo = value;
    // Written on reaching the threshold and not cleared when the Elo falls, so a player who drops
    // from 2410 to 2300 still counts as having had it.
    if (value >= kEloFlagThreshold) engine::Prefs::SetInt(Ruvelle::Ruvelle_Library::PlayerPrefs::Had2400Elo, 1);
}

bool BackendLocalLayer::Had2400Elo() const {
    // Tests that the key exists, not its value, so storing 0 under it would also read as true.
    return engine::Prefs::HasKey(Ruvelle::Ruvelle_Library::PlayerPrefs::Had2400Elo);
}

const BackendLocalLayer::UserData* BackendLocalLayer::PlayerCustomData() const {
    // The pointer leads into the held record, so callers should fetch it again after a refresh
    // instead of keeping it.
    return _record ? &_record->PlayerCustomData() : nullptr;
}

const BackendLocalLayer::RechargeTimes* BackendLocalLayer::VirtualCurrencyRechargeTime() const {
    return _record ? &_record->VirtualCurrencyRechargeTime() : nullptr;
}

// Copies the record field by field and announces the change once at the end, when every field is
// consistent. Local changes that the record does not contain yet are overwritten.
void BackendLocalLayer::UpdatePlayerBackendDataValues(const std::shared_ptr<PlayerBackendData>& data) {
    if (!data) {
        engine::LogError("BackendLocalLayer: no player data to refresh from");
        return;
    }
    SetDisplayName(data->DisplayName());
    Id = data->ID();
    Country = data->CountryCode();
    Level = data->Level();
    Experience = data->Experience();
    TotalKillCount = data->TotalKillCount();
    TotalDeathCount = data->TotalDeathCount();
    TotalRoundCount = data->TotalRoundCount();
    SetElo(data->Elo());

    // Without tables the level can only be held to the highest level there is.
    const int32_t lastLevel = LevelSystem::RewardData().ExperienceLevelData.empty() ? LevelSystem::kMaxLevel
                                                                                    : LevelSystem::LastLevel();
    // A level above the table would have no threshold to look up. With a last level of 50 and a
    // limit of 1000, a record at level 53 becomes level 50 with 999 experience.
    if (Level > lastLevel) {
        Level = lastLevel;
        Experience = std::max(0, LevelSystem::LastLevelExperienceLimit() - 1);
    }

    CreatedTime = data->CreatedTime();
    AvatarUrl = data->AvatarUrl();
    IsTutorialFinished = data->IsTutorialsFinished();
    _record = data;

    const auto& userData = data->PlayerCustomData();
    const auto profile = userData.find(::PlayerService::Data::Keys::PlayerCustomData::ProfileData);
    PlayerProfileData = profile == userData.end() ? ProfileData{} : DeserializeProfileData(profile->second.Value);
    if (const auto offers = userData.find(kOneTimeOfferPurchasesKey); offers != userData.end()) {
        auto parts = SplitAtComma(offers->second.Value);
        // A stale read must not forget an offer bought since.
        if (parts.size() >= _oneTimeOfferPurhcases.size()) _oneTimeOfferPurhcases = std::move(parts);
    }

    // Currencies other than the three set below disappear from the table and then read as a
    // balance of 0.
    PlayerCurrencies.clear();
    PlayerCurrencies[::CurrencyTypes::SoftCurrency] = data->SoftCurrency();
    PlayerCurrencies[::CurrencyTypes::HardCurrency] = data->HardCurrency();
    PlayerCurrencies[::CurrencyTypes::SpinTicket] = data->SpinTicket();

    // Filled only when empty, so a refresh soon after a match does not wipe the level-up amounts
    // still to be shown.
    if (LastLevelIncreaseRewards.empty()) {
        LastLevelIncreaseRewards[::CurrencyTypes::SoftCurrency] = 0;
        LastLevelIncreaseRewards[::CurrencyTypes::HardCurrency] = 0;
    }

    WeaponSkins = data->WeaponSkins();
    Weapons = data->Weapons();
    _chests = data->Chests();
    TotalValueToDateInUSD = data->TotalValueToDateInUSD();

    // Sent last, since a listener may read any of the fields straight away.
    SendUpdateEvent(BackendLocalLayerUpdateTypes::LocalPlayerData);
}

void BackendLocalLayer::UpdateLinkedAccounts(::PlayerService::Data::LinkedAccounts account, bool linked) {
    LinkedAccounts[account] = linked;
}

void BackendLocalLayer::SendUpdateEvent(BackendLocalLayerUpdateTypes type) {
    EventManager::Send(EventLocalLayerDataUpdate::Create(type));
}

int32_t BackendLocalLayer::Balance(::CurrencyTypes currency) const {
    const auto it = PlayerCurrencies.find(currency);
    return it == PlayerCurrencies.end() ? 0 : it->second;
}

void BackendLocalLayer::ModifyCurrency(::CurrencyTypes currency, int32_t amount) {
    const int32_t balance = Balance(currency);
    // Both sides are widened to 64 bits because negating the smallest 32-bit amount would
    // overflow. A balance of 50 refuses -80 and accepts -50, which leaves 0. A refusal changes
    // nothing and sends no event, and the caller gets no return value, so one that must know has
    // to check the balance first.
    if (amount < 0 && static_cast<int64_t>(balance) < -static_cast<int64_t>(amount)) {
        engine::LogError("Not Enough Money");
        return;
    }
    PlayerCurrencies[currency] = balance + amount;
    SendUpdateEvent(BackendLocalLayerUpdateTypes::Currency);
}

void BackendLocalLayer::ModifyChestCount(const std::string& chestItemId, int32_t amount) {
    auto it = _chests.find(chestItemId);
    if (it == _chests.end()) {
        // An unknown chest gets a stored entry with 0 uses, so a gain has something to add to. A
        // change of zero or less is then refused, but the empty entry stays.
        it = _chests.emplace(chestItemId, std::make_shared<ChestData>(chestItemId, 0)).first;
        if (amount <= 0) {
            engine::LogError("No Chests to Open");
            return;
        }
    }
    auto& uses = it->second->RemainingUses;
    // An entry without a use count is left as it is, yet the update event still goes out. With a
    // count of 2, a change of -3 is refused and -2 leaves 0.
    if (uses.has_value()) {
        if (static_cast<int64_t>(*uses) + amount < 0) {
            engine::LogError("No Chests to Open");
            return;
        }
        *uses += amount;
    }
    SendUpdateEvent(BackendLocalLayerUpdateTypes::Chess);
}

std::shared_ptr<BackendLocalLayer::ChestData> BackendLocalLayer::GetChest(const std::string& chestItemId) const {
    const auto it = _chests.find(chestItemId);
    if (it != _chests.end()) return it->second;
    // This fallback is not in the table, so changing it has no effect on the player's chests;
    // ModifyChestCount is the way to add one.
    return std::make_shared<ChestData>(chestItemId, 0);
}

std::shared_ptr<BackendLocalLayer::PlayerWeaponData> BackendLocalLayer::GetPlayerWeaponData(uint8_t weaponId) const {
    const auto it = Weapons.find(weaponId);
    return it == Weapons.end() ? nullptr : it->second;
}

uint8_t BackendLocalLayer::GetCurrentSkinID(uint8_t weaponId) const {
    const auto weapon = GetPlayerWeaponData(weaponId);
    return weapon ? weapon->SkinId() : 0;
}

bool BackendLocalLayer::HasSkin(const ::WeaponSkinData& skin) const {
    // A skin without a weapon cannot be looked up, because owned skins are grouped by weapon id
    // first and by skin index second.
    if (!skin.WeaponData()) return false;
    const auto skins = WeaponSkins.find(skin.WeaponData()->ID());
    return skins != WeaponSkins.end() && skins->second.contains(skin.Index());
}

// Adds an owned skin to the local table only: no request is queued and no update event is sent.
// The weapon must already have a skin table, and a skin that is already owned keeps its entry.
void BackendLocalLayer::ReceiveSkinOnLocal(const ::WeaponSkinData& skin) {
    if (!skin.WeaponData()) {
        engine::LogError("ReceiveSkinOnLocal: the skin " + skin.DisplayName() + " names no weapon");
        return;
    }
    const uint8_t weaponId = skin.WeaponData()->ID();
    const auto skins = WeaponSkins.find(weaponId);
    if (skins == WeaponSkins.end()) {
        engine::LogError("ReceiveSkinOnLocal: no owned skins of weapon " + std::to_string(weaponId));
        return;
    }
    if (skins->second.contains(skin.Index())) return;
    const std::string weaponText = std::to_string(weaponId);
    const std::string indexText = std::to_string(skin.Index());
    // The catalog entry is rebuilt from the skin itself: weapon 7 with index 3 gets the id "7_3"
    // and the matching "Id" and "WeaponId" texts.
    skins->second[skin.Index()] = std::make_shared<CatalogSkinData>(
        weaponText + "_" + indexText, skin.DisplayName(),
        ::PlayerService::Data::CustomDataTexts{{"Id", indexText}, {"WeaponId", weaponText}});
}

// Needs both the skin and the weapon to be owned; on false nothing has changed and nothing is
// queued.
bool BackendLocalLayer::EquipSkin(uint8_t weaponId, uint8_t skinIndex) {
    const auto skins = WeaponSkins.find(weaponId);
    const auto owned = GetPlayerWeaponData(weaponId);
    if (skins == WeaponSkins.end() || !skins->second.contains(skinIndex) || !owned) return false;
    std::shared_ptr<PlayerWeaponData> copy;
    try {
        copy = PlayerWeaponData::CopyWithSkinAndLevel(owned, skinIndex, owned->Level());
    } catch (const std::exception& error) {
        engine::LogError("EquipSkin: weapon " + std::to_string(weaponId) + ": " + error.what());
        return false;
    }
    // The entry is replaced by a copy instead of being edited, so the old object, which other
    // holders may share, keeps its former skin.
    Weapons[weaponId] = copy;
    AddRequest(std::make_shared<SkinEquipRequest>(weaponId, skinIndex));
    return true;
}

// Every check comes before the first change, so false means that no currency was spent, no level
// gained and no request queued.
bool BackendLocalLayer::UpgradeWeapon(uint8_t weaponId, ::CurrencyTypes currency, int32_t price) {
    if (price < 0) {
        engine::LogError("UpgradeWeapon: negative price " + std::to_string(price));
        return false;
    }
    // This check is what makes the later spending certain to succeed; ModifyCurrency reports a
    // refusal only in the log, and the upgrade would otherwise go through unpaid.
    if (Balance(currency) < price) return false;
    const auto owned = GetPlayerWeaponData(weaponId);
    if (!owned) {
        engine::LogError("UpgradeWeapon: weapon " + std::to_string(weaponId) + " is not owned");
        return false;
    }
    const int32_t nextLevel = owned->Level() + 1;
    // The next level must exist in the catalog, which is also what stops a weapon at its highest
    // level.
    if (!owned->CatalogWeapon() || !owned->CatalogWeapon()->Levels.contains(nextLevel)) {
        engine::LogError("UpgradeWeapon: weapon " + std::to_string(weaponId) + " has no level " +
                         std::to_string(nextLevel));
        return false;
    }
    // Made before spending, so a failed copy costs nothing.
    std::shared_ptr<PlayerWeaponData> copy;
    try {
        copy = PlayerWeaponData::CopyWithSkinAndLevel(owned, owned->SkinId(), static_cast<uint8_t>(nextLevel));
    } catch (const std::exception& error) {
        engine::LogError("UpgradeWeapon: weapon " + std::to_string(weaponId) + ": " + error.what());
        return false;
    }
    ModifyCurrency(currency, -price);
    Weapons[weaponId] = copy;
    AddRequest(std::make_shared<UpgradeRequest>(weaponId, currency, price));
    return true;
}

void BackendLocalLayer::CollectMissionReward(MissionRewardClaim& mission, bool rewardedVideo) {
    if (mission.RewardCollected) {
        engine::LogError("Already collected mission : " + mission.Name);
        return;
    }
    // The claim is copied into the queue before the flag is set, so the queued copy still says
    // uncollected while the caller's mission says collected and refuses a second claim.
    _collectMissionRewardRequests.push_back(CollectMissionRewardRequest{mission, rewardedVideo});
    mission.RewardCollected = true;
    // A rewarded video pays half as much again, rounded up: 25 becomes 37.5 and then 38. The same
    // rounded value is used for currency and for chests.
    const auto value = static_cast<int32_t>(std::ceil(mission.RewardValue * (rewardedVideo ? 1.5f : 1.0f)));
    switch (mission.RewardType) {
        case MissionRewardType::Gold:
            // Gold missions are paid in hard currency, and the earning is reported before the
            // balance changes.
            EventManager::Send(EventEarnVirtualCurrency::Create(ToString(::CurrencyTypes::HardCurrency), value,
                                                                static_cast<int32_t>(EarnType::Mission)));
            ModifyCurrency(::CurrencyTypes::HardCurrency, value);
            break;
        case MissionRewardType::StandardChest:
            ModifyChestCount(kStandardChest, value);
            break;
        case MissionRewardType::PremiumChest:
            ModifyChestCount(kPremiumChest, value);
            break;
    }
}

void BackendLocalLayer::AddMatchRewardAndStatisticsToLocalLayer(::MatchResult result, int32_t kills, int32_t deaths) {
    // Checked before any total is touched, so a match without loaded rewards leaves the counters,
    // Elo and balances as they were.
    if (!MatchEndSettings::IsLoaded()) {
        engine::LogError("AddMatchRewardAndStatisticsToLocalLayer: no match-end rewards");
        return;
    }
    const auto& rewards = MatchEndSettings::Instance().MatchEndRewards;
    const bool won = result == ::MatchResult::Won;

    TotalRoundCount += 1;
    TotalKillCount += kills;
    TotalDeathCount += deaths;

    // The match's own record of the local player; the cache outlives matches, so a call outside
    // one keeps the Elo.
    PlayerStatManager* stats = PlayerStatManager::TryInstance();
    const PlayerStats* local = stats ? stats->LocalPlayerStats() : nullptr;
    if (local) {
        SetElo(Settings<EloSettings>::Instance().CalculatePlayerNewElo(local->PlayerId(), false));
    } else {
        engine::LogError("AddMatchRewardAndStatisticsToLocalLayer: no match record of the local player; the Elo stays");
    }

    _lastMatchSC = 0.0f;
    _lastMatchExp = 0.0f;

    // With 100 for a win and 10 per kill, a win with 4 kills gives 140; a result other than Won
    // counts as a loss.
    const int32_t experienceGain = (won ? rewards.Experience.Win : rewards.Experience.Lose) +
                                   kills * rewards.Experience.PerKill;
    Experience += experienceGain;
    _lastMatchExp = static_cast<float>(experienceGain);

    // Cleared before CheckLevel because each level gained adds to these amounts; clearing later
    // would erase what was just granted.
    LastLevelIncreaseRewards[::CurrencyTypes::SoftCurrency] = 0;
    LastLevelIncreaseRewards[::CurrencyTypes::HardCurrency] = 0;
    CheckLevel();

    const int32_t softGain = (won ? rewards.SoftCurrency.Win : rewards.SoftCurrency.Lose) +
                             kills * rewards.SoftCurrency.PerKill;
    ModifyCurrency(::CurrencyTypes::SoftCurrency, softGain);
    // Holds the match gain alone. Currency from level-ups is left out, so the video bonus does not
    // multiply it.
    _lastMatchSC = static_cast<float>(softGain);
}

// Turns experience into levels, carrying the remainder over. If level 3 needs 100 and level 4
// needs 120, then 250 experience at level 3 ends at level 5 with 30 left, paying the rewards of
// levels 4 and 5.
void BackendLocalLayer::CheckLevel() {
    IsLevelIncreased = false;
    const bool hasTable = !LevelSystem::RewardData().ExperienceLevelData.empty();
    while (hasTable && Level < LevelSystem::LastLevel()) {
        const int32_t needed = LevelSystem::ExperienceToNextLevel(Level);
        // A non-positive threshold would level up forever.
        if (needed <= 0 || Experience < needed) return;
        IsLevelIncreased = true;
        Experience -= needed;
        Level += 1;
        EventManager::Send(EventPlayerLevelUp::Create(Level));
        Realtime::RealtimeHelper::IsDirty() = true;
        GrantLevelRewards(Level);
    }
    // Without a table there are no thresholds and no limit, so experience is kept uncapped.
    if (!hasTable) return;
    // The top level has no bar to fill: experience stays just below its limit and pays nothing more.
    const int32_t cap = std::max(0, LevelSystem::LastLevelExperienceLimit() - 1);
    if (Experience > cap) Experience = cap;
}

// Takes the level just reached, not the one left behind. The amounts are summed, so several levels
// gained in one match show as one total.
void BackendLocalLayer::GrantLevelRewards(int32_t level) {
    const int32_t soft = LevelSystem::SoftCurrencyReward(level);
    const int32_t hard = LevelSystem::HardCurrencyReward(level);
    ModifyCurrency(::CurrencyTypes::SoftCurrency, soft);
    LastLevelIncreaseRewards[::CurrencyTypes::SoftCurrency] += soft;
    PlayerCurrencies[::CurrencyTypes::HardCurrency] = Balance(::CurrencyTypes::HardCurrency) + hard;
    LastLevelIncreaseRewards[::CurrencyTypes::HardCurrency] += hard;
}

void BackendLocalLayer::RewardedVideoPrice() {
    // Half of the last match's gains is added on top, rounded down: 75 experience gives 37 and 41
    // soft currency gives 20.
    Experience += static_cast<int32_t>(_lastMatchExp * 0.5f);
    ModifyCurrency(::CurrencyTypes::SoftCurrency, static_cast<int32_t>(_lastMatchSC) / 2);
    // Zeroing both amounts makes a repeated call for the same match add nothing.
    _lastMatchSC = 0.0f;
    _lastMatchExp = 0.0f;
}

bool BackendLocalLayer::CanPlayerBuyOneTimePurhcase(const std::string& itemId) const {
    return std::find(_oneTimeOfferPurhcases.begin(), _oneTimeOfferPurhcases.end(), itemId) ==
           _oneTimeOfferPurhcases.end();
}

// Queues the value "1" under the prefixed key, such as "T:shop" for "shop"; IsTutorialFinished is
// not changed here.
void BackendLocalLayer::FinishTutorial(const std::string& tutorialKey) { UpdatePlayerCustomData("T:" + tutorialKey, "1"); }

void BackendLocalLayer::UpdatePlayerCustomData(const std::string& key, const std::string& value) {
    // Each call becomes its own queue entry, so two writes to one key stay in the order made and
    // are not merged.
    _playerCustomDataUpdateRequestQueue.emplace_back(key, value);
}

void BackendLocalLayer::UpdatePlayerCustomData(std::shared_ptr<std::map<std::string, std::string>> data) {
    if (!data) {
        engine::LogError("UpdatePlayerCustomData: no table to write");
        return;
    }
    // The queue shares the caller's table, so edits made to it while it waits also change the
    // queued write.
    _playerCustomDataUpdateRequestQueue.emplace_back(std::move(data));
}

void BackendLocalLayer::AddRequest(std::shared_ptr<WeaponCustomDataRequest> request) {
    if (!request) return;
    // try_emplace keeps an existing queue, and the id joins the key list only when its queue is
    // new, so each weapon is listed once, in order of first request.
    auto [queue, created] = _allRequests.try_emplace(request->WeaponId);
    if (created) _allRequestKeys.push_back(request->WeaponId);
    queue->second.push_back(std::move(request));
}

}  // namespace PlayerService::Local

// Declared with the game settings in core, which cannot see the player data cache.
bool GameSettings::IsLevel3() {
    const auto* cache = PlayerService::Local::BackendLocalLayer::TryInstance();
    // True from level 3 upwards. It is false when no cache exists, and also before the first read,
    // when the level is still 0.
    return cache && cache->Level > 2;
}
